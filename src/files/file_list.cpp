// The page of the file list: drawing the directory's entries into its slots,
// paging and marking all.
#include "files/file_list.h"

#include <cstring>

#include "files/directory.h"
#include "files/file_screen.h"
#include "platform/dos.h"
#include "screen/input.h"
#include "screen/screen_cells.h"
#include "screen/slot_page.h"
#include "state/date_time.h"
#include "state/settings_record.h"

// Fills the list page slot by slot from the directory's entries and moves between pages.
// ShowPageFromTop and ShowPageOf set the cursor and next_shown, then ShowPage alternates DrawEntry
// and AdvanceSlot until the entries or the slots run out. The cursor position is shared state: it
// picks the slot that gets drawn, so it must be set before ShowPage.
uint8_t mark_table[kSlotCount]{};
uint32_t next_shown{};
uint8_t page_full{};
uint8_t page_wrapped{};

namespace {

constexpr int kPageEntries = kSlotCount;

void SetCursor(int row, int col) {
  cur_row = int8_t(row);
  cur_col = uint8_t(col);
}

}  // namespace

// Unlike ShowPageOf, this draws no frame, leaves page_wrapped alone and does not bring the cursor
// back to the top afterwards.
void ShowPageFromTop() {
  next_shown = 0;
  // A new page starts with nothing drawn on it.
  page_full = 0;
  list_nonempty = 0;
  last_slot_row = kListTop;
  last_slot_col = kFirstSlotCol;
  SetCursor(kListTop, kFirstSlotCol);
  ShowPage();
}

void ShowPage() {
  while (next_shown < entry_count) {
    DrawEntry(next_shown);
    // Counted before the page_full test, so after a full page next_shown already names the next
    // page's first entry.
    ++next_shown;
    AdvanceSlot();
    if (page_full) break;
  }
  clear_area(1, 29, 3, 51, settings.color_normal);
  flush_keys();
  sort_label_quiet = 0;
}

void DrawEntry(uint32_t entry) {
  const char* e = directory_entry(entry);
  char cells[kSlotWidth];
  for (int i = 0; i < 12; ++i) {
    // The unsigned cast keeps name bytes from 80h up from comparing as negative and being blanked.
    char c = uint8_t(e[i]) <= 0x20 ? '\0' : e[i];
    current_name[i] = c;
    cells[i] = c;
  }
  current_name[12] = '\0';
  cells[kGlyphOffset] = char(kGlyphPlain);
  const int row = cur_row, col = cur_col;
  put_bytes(row, col, settings.color_normal, cells, kSlotWidth);
  last_slot_row = uint8_t(row);
  last_slot_col = uint8_t(col);
  list_nonempty = 1;

  uint8_t attr = 0;
  if (pc::int21_get_attr(current_name, &attr) && attr == pc::kAttrDirectory) {
    put_cell(row, col + kGlyphOffset, settings.color_normal, kGlyphDirectory);
    paint_cells(row, col, kSlotWidth, settings.color_highlight);
    return;
  }
  // The stamp a read-only open would give, with no file opened.
  uint16_t time = 0, date = 0;
  if (!pc::read_open_stamp(current_name, &time, &date)) return;
  // IsDatedToday takes no arguments, so the stamp has to be stored first.
  SetFileStamp(time, date);
  if (IsDatedToday()) {
    put_cell(row, col + kGlyphOffset, settings.color_normal, kGlyphToday);
    paint_cells(row, col, kSlotWidth, settings.color_today);
  }
}

void AdvanceSlot() {
  int row = cur_row + 1, col = cur_col;
  if (row > kListBottom) {
    row = kListTop;
    col += kSlotWidth;
  }
  // Slots fill downwards, then rightwards; the page ends when the next column would start at 75 or
  // beyond.
  if (col >= 75) {
    page_full = 1;
    return;
  }
  page_full = 0;
  SetCursor(row, col);
}

void PageDown() {
  if (next_shown < 112) return;
  // With 150 entries, the first page ends at 114, the next call draws 114 to 149, and the one
  // after wraps to 0.
  ShowPageOf(next_shown == entry_count ? 0 : next_shown);
}

void ShowPageOf(uint32_t first) {
  clear_area(1, 0, 23, 79, settings.color_normal);
  SavedScreen s = SaveScreen();
  set_window(0, 0, 2, 79);
  cur_attr = settings.color_normal;
  draw_frame();
  RestoreScreen(s);
  DrawPathLine();
  SetCursor(kListTop, kFirstSlotCol);
  page_full = 0;
  page_wrapped = 0;
  next_shown = first;
  if (first == 0) {
    list_nonempty = 0;
    page_wrapped = 1;
  }
  ShowPage();
  SetCursor(kListTop, kFirstSlotCol);
  put_text(4, 1, settings.color_mark, "[~Page Dn~]");
}

void ToggleMarkAll() {
  const int row = cur_row, col = cur_col;
  SetCursor(kListTop, kFirstSlotCol);
  ToggleMark();
  // The first slot is already toggled, and testing before each move keeps the last slot from being
  // toggled twice.
  for (int i = 0; i < kPageEntries; ++i) {
    if (AtLastSlot()) break;
    CursorDown();
    ToggleMark();
  }
  PaintSlot(settings.color_normal);
  SetCursor(row, col);
  PaintSlot(settings.color_cursor);
}

void ClearMarkTable() {
  std::memset(slot_copies, 1, sizeof slot_copies);
  std::memset(mark_table, 1, sizeof mark_table);
}
