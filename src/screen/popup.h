// The few steps every pop-up takes: keep the screen state and put it back,
// open a framed window, write a text at a cell.
#pragma once
#include <cstdint>

#include "screen/screen_writer.h"
#include "screen/windows.h"

struct SavedScreen {
  int8_t row;
  uint8_t col, attr, top, left, bottom, right, transparent;
};

inline SavedScreen SaveScreen() {
  return {cur_row, cur_col, cur_attr, win_top, win_left, win_bottom, win_right, transparent_spaces};
}

// The output position, attribute, window and transparency as SaveScreen found them.
inline void RestoreScreen(const SavedScreen& s) {
  set_window(s.top, s.left, s.bottom, s.right);
  cur_attr = s.attr;
  transparent_spaces = s.transparent;
  go_to(s.row, s.col);
}

// Opens the window in `attr` and frames it in the same attribute.
inline void OpenFramed(int top, int left, int bottom, int right, uint8_t attr) {
  set_window(uint8_t(top), uint8_t(left), uint8_t(bottom), uint8_t(right));
  cur_attr = attr;
  open_window();
  draw_frame();
}

// A mark-up text from (row, col); its new lines go back to win_left.
inline void WriteAt(int row, int col, const char* text) {
  go_to(row, col);
  write_text(text);
}
