// The page of the file list: drawing entries into slots, the slot kinds and
// their colours, the cursor moves, marks and paging.
#include "files/file_list.h"

#include <cstring>

#include "files/directory.h"
#include "files/file_screen.h"
#include "platform/dos.h"
#include "screen/input.h"
#include "screen/screen_cells.h"
#include "state/date_time.h"
#include "state/settings_record.h"

uint8_t mark_table[kSlotCount]{};
uint32_t next_shown{};
uint8_t page_full{};
uint8_t page_wrapped{};

namespace {

constexpr int kPageEntries = kSlotCount;
constexpr int kGlyphOffset = 12;

void SetCursor(int row, int col) {
  cur_row = int8_t(row);
  cur_col = uint8_t(col);
}

bool AtLastSlot() { return cur_row == last_slot_row && cur_col == last_slot_col; }

// The attribute a slot shows when the cursor is elsewhere, by its glyph;
// `plain` for a plain file and any glyph the table does not name.
uint8_t KindAttr(uint8_t glyph, uint8_t plain) {
  switch (glyph) {
    case kGlyphDirectory:
      return settings.color_highlight;
    case kGlyphToday:
      return settings.color_today;
    case kGlyphMarked:
    case kGlyphMarkedToday:
      return settings.color_mark;
    case kGlyphDeleted:
      return kAttrDeleted;
    default:
      return plain;
  }
}

// The moves without their painting; the public moves paint around them.
void MoveDown();
void MoveRight();

void MoveDown() {
  int row = cur_row + 1;
  if (row <= kListBottom) {
    if (!slot_is_empty(row, cur_col)) SetCursor(row, cur_col);
    return;
  }
  if (cur_col >= kLastSlotCol) return;  // stays on row 23
  SetCursor(kListTop, cur_col);
  MoveRight();
}

void MoveRight() {
  int row = cur_row, col = cur_col + kSlotWidth;
  if (col > kLastSlotCol) {
    col = kFirstSlotCol;
    ++row;
  }
  if (row > kListBottom) {
    row = kListBottom;
    col = kLastSlotCol;
  }
  SetCursor(row, col);
  if (slot_is_empty(row, col)) {
    SetCursor(row, kFirstSlotCol);
    MoveDown();
  }
}

void MoveLeft() {
  int row = cur_row, col = cur_col;
  for (;;) {
    if (col <= kFirstSlotCol) {
      if (row <= kListTop) break;  // stays
      --row;
      col = kLastSlotCol;
    } else {
      col -= kSlotWidth;
    }
    if (col == kFirstSlotCol || !slot_is_empty(row, col)) break;
  }
  SetCursor(row, col);
}

void MoveUp() {
  if (cur_row > kListTop) {
    SetCursor(cur_row - 1, cur_col);
    return;
  }
  if (cur_col <= kFirstSlotCol) return;
  SetCursor(kListBottom, cur_col);
  MoveLeft();
}

template <typename Move>
void PaintedMove(Move move) {
  PaintSlot(settings.color_normal);
  move();
  PaintSlot(settings.color_cursor);
}

}  // namespace

bool slot_is_empty(int row, int col) { return cell_char(row, col) <= 0x20; }
uint8_t slot_glyph(int row, int col) { return cell_char(row, col + kGlyphOffset); }
bool slot_is_marked(int row, int col) {
  uint8_t g = slot_glyph(row, col);
  return g == kGlyphMarked || g == kGlyphMarkedToday;
}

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
  if (col >= 75) {
    page_full = 1;
    return;
  }
  page_full = 0;
  SetCursor(row, col);
}

void ReadSlotName() {
  std::memset(current_name, 0, sizeof current_name);
  if (cur_row < 0 || cur_row >= pc::kScreenRows) return;
  bool ended = false;
  for (int i = 0; i < 12; ++i) {
    uint8_t c = cell_char(cur_row, cur_col + i);
    if (c == ' ' || c == 0) ended = true;
    if (!ended) current_name[i] = char(c);
  }
}

void PaintSlot(uint8_t attr) {
  if (cur_row < 0 || cur_row >= 24) return;
  uint8_t a = attr == settings.color_cursor ? attr : KindAttr(slot_glyph(cur_row, cur_col), attr);
  paint_cells(cur_row, cur_col, kSlotWidth, a);
}

void ToggleMark() {
  if (cur_row < kListTop || cur_row > kListBottom || slot_is_empty(cur_row, cur_col)) return;
  uint8_t g = slot_glyph(cur_row, cur_col);
  switch (g) {
    case kGlyphDirectory:
    case kGlyphDeleted:
      break;
    case kGlyphMarked:
      g = kGlyphPlain;
      break;
    case kGlyphMarkedToday:
      g = kGlyphToday;
      break;
    case kGlyphToday:
      g = kGlyphMarkedToday;
      break;
    default:
      g = kGlyphMarked;
      break;
  }
  put_cell(cur_row, cur_col + kGlyphOffset, cell_attr(cur_row, cur_col + kGlyphOffset), g);
  slot_copies[slot_index(cur_row, cur_col)] = 1;
}

bool NextMarkedSlot() {
  for (int steps = 0; steps <= kPageEntries; ++steps) {
    if (slot_is_marked(cur_row, cur_col)) {
      ReadSlotName();
      return true;
    }
    PaintSlot(settings.color_normal);
    if (AtLastSlot()) return false;
    const int row = cur_row, col = cur_col;
    CursorDown();
    if (slot_is_empty(cur_row, cur_col) || (cur_row == row && cur_col == col)) return false;
  }
  return false;
}

void CursorDown() { PaintedMove(MoveDown); }
void CursorUp() { PaintedMove(MoveUp); }
void CursorLeft() { PaintedMove(MoveLeft); }
void CursorRight() { PaintedMove(MoveRight); }
void CursorHome() {
  PaintedMove([] { SetCursor(kListTop, kFirstSlotCol); });
}
void CursorEnd() {
  PaintedMove([] {
    if (list_nonempty)
      SetCursor(last_slot_row, last_slot_col);
    else
      SetCursor(kListTop, kFirstSlotCol);
  });
}

void PageDown() {
  if (next_shown < 112) return;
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

uint8_t MouseToSlot() {
  int row = mouse_y / 8, col = mouse_x / 8;
  if (row <= 4 || row > kListBottom) return 0;
  if (col < 14)
    col = 1;
  else if (col < 27)
    col = 14;
  else if (col < 40)
    col = 27;
  else if (col < 53)
    col = 40;
  else if (col < 66)
    col = 53;
  else
    col = 66;
  if (slot_is_empty(row, col)) return 0;
  if (row == cur_row && col == cur_col) return 2;
  PaintedMove([&] { SetCursor(row, col); });
  return 1;
}

void mouse_pick_cell() { MouseToSlot(); }
