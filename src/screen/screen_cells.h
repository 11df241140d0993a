// Small drawing helpers: reading cells back from the text buffer, writing plain
// bytes (no mark-up) at a position, and keeping the screen state, whose cur_row
// and cur_col are also the file list's cursor slot.
#pragma once
#include <cstdint>

#include "platform/video.h"
#include "screen/popup.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"

inline bool on_screen(int row, int col) {
  return row >= 0 && row < pc::kScreenRows && col >= 0 && col < pc::kScreenCols;
}

// The character and the attribute of a cell; 0 off the screen.
inline uint8_t cell_char(int row, int col) {
  return on_screen(row, col) ? pc::video_ram[(row * pc::kScreenCols + col) * 2] : 0;
}
inline uint8_t cell_attr(int row, int col) {
  return on_screen(row, col) ? pc::video_ram[(row * pc::kScreenCols + col) * 2 + 1] : 0;
}

// Writes n bytes as they are (01h and 0Dh included) from (row, col) in attr.
// The screen state is left as it was.
inline void put_bytes(int row, int col, uint8_t attr, const char* bytes, int n) {
  SavedScreen s = SaveScreen();
  go_to(row, col);
  cur_attr = attr;
  for (int i = 0; i < n && col + i < pc::kScreenCols; ++i) put_char(uint8_t(bytes[i]));
  RestoreScreen(s);
}

inline void put_text(int row, int col, uint8_t attr, const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  put_bytes(row, col, attr, text, n);
}

inline void put_cell(int row, int col, uint8_t attr, uint8_t ch) {
  char c = char(ch);
  put_bytes(row, col, attr, &c, 1);
}

// Gives `count` cells from (row, col) the attribute attr, keeping their characters.
inline void paint_cells(int row, int col, int count, uint8_t attr) {
  SavedScreen s = SaveScreen();
  go_to(row, col);
  cur_attr = attr;
  for (int i = 0; i < count && col + i < pc::kScreenCols; ++i) put_char(cell_char(row, col + i));
  RestoreScreen(s);
}

// Blanks the rectangle in attr through the BIOS, the screen state kept.
inline void clear_area(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
  SavedScreen s = SaveScreen();
  set_window(top, left, bottom, right);
  cur_attr = attr;
  clear_window();
  RestoreScreen(s);
}

// value in decimal, NUL-ended.
inline void format_decimal(uint32_t value, char* out) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int i = 0;
  while (n > 0) out[i++] = digits[--n];
  out[i] = '\0';
}
