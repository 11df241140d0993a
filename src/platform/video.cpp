// The text buffer and the BIOS video services (interrupt 10h) over it.
#include "platform/video.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/video_state.h"

namespace pc {

// Keeps an 80 x 25 text screen in memory and carries out the BIOS cursor, scroll and cell calls on
// it. video_ram holds the character and attribute bytes and video_text the characters they stand
// in for; scrolls move both together, and fills and cell writes drop the entries they cover. The
// cursor lives in video::state, where int10_read_cell and int10_write_cell look for their cell.
uint8_t video_ram[kScreenCells * 2]{};
CellText video_text[kScreenCells]{};

void video_drop_all_text() { std::fill(std::begin(video_text), std::end(video_text), CellText{}); }

namespace video {
State state;
}

namespace {

uint8_t status_toggle = 0;

void FillRow(int row, int left, int right, uint8_t attr) {
  for (int c = left; c <= right; ++c) {
    video_ram[(row * kScreenCols + c) * 2] = ' ';
    video_ram[(row * kScreenCols + c) * 2 + 1] = attr;
    // Dropped explicitly: an entry stored with a blank as its byte would still count in
    // video_text_at.
    video_drop_text(row * kScreenCols + c);
  }
}

void CopyRow(int to, int from, int left, int right) {
  std::memmove(&video_ram[(to * kScreenCols + left) * 2],
               &video_ram[(from * kScreenCols + left) * 2], size_t(right - left + 1) * 2);
  // Entries travel with their bytes, so the byte check in video_text_at still holds in the new
  // row.
  std::memmove(&video_text[to * kScreenCols + left], &video_text[from * kScreenCols + left],
               size_t(right - left + 1) * sizeof(CellText));
}

// Clamps the window to the screen; false when nothing of it is left.
bool ClampWindow(uint8_t& top, uint8_t& left, uint8_t& bottom, uint8_t& right) {
  bottom = std::min<uint8_t>(bottom, kScreenRows - 1);
  right = std::min<uint8_t>(right, kScreenCols - 1);
  // Top and left are not clamped: rows 30 to 40 become 30 to 24, which fails here.
  return top <= bottom && left <= right;
}

}  // namespace

uint16_t bios_video_segment() { return video::state.mono ? kSegmentMono : kSegmentColour; }
uint16_t bios_crt_status_port() { return video::state.mono ? 0x3BA : 0x3DA; }

uint8_t read_display_status() {
  // Two reads in a row return both levels, so a loop polling for either one ends.
  status_toggle ^= 1;
  return status_toggle;
}

namespace {
bool clear_host_screen = false;
}  // namespace

void video_clear_host_screen_at_exit(bool clear) { clear_host_screen = clear; }
bool video_host_screen_clear_wanted() { return clear_host_screen; }

uint8_t video_adapter_code() { return video::state.mono ? 0x81 : 0x88; }

void int10_set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  video::state.cursor_start = start_line;
  video::state.cursor_end = end_line;
}

void int10_set_cursor_pos(uint8_t row, uint8_t col) {
  video::state.cursor_row = row;
  video::state.cursor_col = col;
}

void int10_get_cursor_pos(uint8_t* row, uint8_t* col) {
  if (row) *row = video::state.cursor_row;
  if (col) *col = video::state.cursor_col;
}

void int10_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right) {
  if (!ClampWindow(top, left, bottom, right)) return;
  const int height = bottom - top + 1;
  const int n = (lines == 0 || lines >= height) ? height : lines;
  // Top down, so each row is read before it is overwritten. For rows 5 to 10 and 2 lines, 7 to 10
  // move to 5 to 8, then 9 and 10 are filled.
  for (int r = top; r + n <= bottom; ++r) CopyRow(r, r + n, left, right);
  for (int r = bottom - n + 1; r <= bottom; ++r) FillRow(r, left, right, attr);
}

void int10_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right) {
  if (!ClampWindow(top, left, bottom, right)) return;
  const int height = bottom - top + 1;
  const int n = (lines == 0 || lines >= height) ? height : lines;
  // Bottom up for the same reason: here 8 moves to 10 first.
  for (int r = bottom; r - n >= top; --r) CopyRow(r, r - n, left, right);
  for (int r = top; r < top + n; ++r) FillRow(r, left, right, attr);
}

uint16_t int10_read_cell() {
  // int10_set_cursor_pos stores any position, so the bounds are checked before video_ram is
  // indexed.
  if (video::state.cursor_row >= kScreenRows || video::state.cursor_col >= kScreenCols) return 0;
  return video::cell_at(video::state.cursor_row, video::state.cursor_col);
}

void int10_write_cell(uint8_t ch, uint8_t attr, uint16_t count) {
  if (video::state.cursor_row >= kScreenRows || video::state.cursor_col >= kScreenCols) return;
  // The BIOS writes on through the following rows, up to the end of the page.
  int i = video::state.cursor_row * kScreenCols + video::state.cursor_col;
  // From row 24, column 78 (cell 1998), a count of 5 stops at 2000, after two cells.
  for (const int end = std::min(i + int(count), kScreenCells); i < end; ++i) {
    video_ram[i * 2] = ch;
    video_ram[i * 2 + 1] = attr;
    video_drop_text(i);
  }
}

}  // namespace pc
