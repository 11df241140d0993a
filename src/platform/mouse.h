// The mouse driver: the interrupt 33h functions the program uses. Positions are
// virtual pixels, 8 per text column and 8 per text row.
#pragma once
#include <cstdint>

namespace pc {

// Function 0: FFFFh and the button count when a driver (a terminal with mouse
// reporting) is present, else 0.
uint16_t int33_reset(uint16_t* buttons);
void int33_show_pointer();  // 1: counter up; shown at 0
void int33_hide_pointer();  // 2: counter down
// 3: bit 0 left, bit 1 right, bit 2 middle.
void int33_get_state(uint16_t* buttons, uint16_t* x, uint16_t* y);
void int33_set_pos(uint16_t x, uint16_t y);  // 4
// 5: presses of `button` (0 left, 1 right) since the last call.
void int33_get_presses(uint16_t button, uint16_t* state, uint16_t* count, uint16_t* x, uint16_t* y);
void int33_set_x_limits(uint16_t min, uint16_t max);  // 7
void int33_set_y_limits(uint16_t min, uint16_t max);  // 8
// 0Ah: software text pointer; the cell under it shows (cell AND screen_mask) XOR
// pointer_mask.
void int33_set_text_pointer(uint16_t screen_mask, uint16_t pointer_mask);

}  // namespace pc
