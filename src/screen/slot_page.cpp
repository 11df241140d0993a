// The slots of the file list page as the screen holds them: a slot's name and
// glyph read back from its cells, its colour by kind, marks, and the cursor's
// moves from slot to slot, by key and by mouse.
#include "screen/slot_page.h"

#include <cstring>

#include "screen/input.h"
#include "screen/screen_cells.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

// Treats the text buffer as the record of the file list page: names, kinds and marks are read back
// from the cells, so what is painted there is also the data. The cursor slot is cur_row and
// cur_col. Each public Cursor move goes through PaintedMove, which gives the old slot its kind's
// colour, runs a bare move and paints the new slot as the cursor. NextMarkedSlot and MouseToSlot
// build on the same moves and painting.
constexpr int kPageEntries = kSlotCount;

void SetCursor(int row, int col) {
  cur_row = int8_t(row);
  cur_col = uint8_t(col);
}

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

// Below the last filled row of a column the cursor stays. From the foot of a column it goes to the
// top of that column and lets MoveRight step to the next one.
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

// Past the last column the move goes on to the next row. An empty target sends the cursor to the
// row's first column and one step down from there.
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

// Walks backwards over empty slots, wrapping to the end of the row above; the first column ends
// the search even when its slot is empty.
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

// From the top of a column the cursor goes to its foot, and MoveLeft then finds the filled slot
// before it.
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

bool AtLastSlot() { return cur_row == last_slot_row && cur_col == last_slot_col; }

// Off the screen cell_char gives 0, so such a position counts as empty too.
bool slot_is_empty(int row, int col) { return cell_char(row, col) <= 0x20; }
uint8_t slot_glyph(int row, int col) { return cell_char(row, col + kGlyphOffset); }
bool slot_is_marked(int row, int col) {
  uint8_t g = slot_glyph(row, col);
  return g == kGlyphMarked || g == kGlyphMarkedToday;
}

// The name ends at the first blank or zero cell; clearing current_name first leaves zeros after a
// short name.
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

// Only the cursor colour is painted as given; for other values the slot's glyph may override attr.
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
  // Only the glyph changes here; the slot takes its new colour at the next PaintSlot.
  put_cell(cur_row, cur_col + kGlyphOffset, cell_attr(cur_row, cur_col + kGlyphOffset), g);
  slot_copies[slot_index(cur_row, cur_col)] = 1;
}

// The search starts with the current slot, so a caller must unmark it or move on before calling
// again, or it gets the same slot.
bool NextMarkedSlot() {
  for (int steps = 0; steps <= kPageEntries; ++steps) {
    if (slot_is_marked(cur_row, cur_col)) {
      ReadSlotName();
      return true;
    }
    PaintSlot(settings.color_normal);
    // Tested before the move, because from a full last column CursorDown would carry on at an
    // earlier slot.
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

// Returns 0 for no slot, 1 when the cursor moved and 2 when it was already there. Pixels become
// cells by 8: mouse_x 215 is column 26, which belongs to the slot at 14.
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
