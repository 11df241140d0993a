// Pop-up windows: the window stack that saves and restores screen rectangles,
// the double-line frame, the selection bar and the pull-down menu protocol.
#pragma once
#include <cstdint>

#include "screen/screen_writer.h"

extern uint8_t bar_row;
extern uint8_t item_index;
extern uint8_t pick_side;  // 'l', 'r' or 0
extern uint8_t pick_none;

bool open_window();
void close_window();
void draw_frame();
void paint_bar(uint8_t row, uint8_t attr);
void pick_item();
// Number of windows currently saved (0 whenever no pop-up is open).
int window_depth();

// Sets the current window (inclusive rows and columns).
inline void set_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  win_top = top;
  win_left = left;
  win_bottom = bottom;
  win_right = right;
}
