// The colour screen and the user-defined box character editor.
#pragma once
#include <cstdint>

// The role the colour screen changes: 1 NORMAL, 2 HIGHLITE, 3 MARK, 4 TODAY,
// 5 CURSOR; kept from one opening to the next (any other value counts as 1).
extern uint8_t colour_role;
struct GridCell {
  uint8_t row, col;
};
extern GridCell grid_pos;   // the cell under the picking cursor
extern GridCell grid_prev;  // its cell on the previous pass
extern uint8_t picked_attr;

void ColourScreen();
void EditBoxChars();
