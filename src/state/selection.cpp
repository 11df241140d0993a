// The file list page's shared state, as it stands before the first page.
#include "state/selection.h"

char current_name[66]{};
uint8_t slot_copies[kSlotCount]{};
uint8_t last_slot_row = kListTop, last_slot_col = kFirstSlotCol;
uint8_t list_nonempty{};
uint8_t skip_cursor_paint{};

int slot_index(int row, int col) {
  if (row < kListTop) row = kListTop;
  if (row > kListBottom) row = kListBottom;
  int column = col <= kFirstSlotCol ? 0 : (col - kFirstSlotCol) / kSlotWidth;
  if (column >= kSlotColumns) column = kSlotColumns - 1;
  return (row - kListTop) * kSlotColumns + column;
}
