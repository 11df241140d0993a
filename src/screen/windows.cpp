// Pop-up windows: the stack of saved screen rectangles, the double-line frame,
// the selection bar and the mouse pick of a pull-down item.
#include "screen/windows.h"

#include <cstring>

#include "platform/video.h"
#include "screen/input.h"
#include "state/program_state.h"
#include "state/settings_record.h"

uint8_t bar_row = 0;
uint8_t item_index = 0;
uint8_t pick_side = 0;
uint8_t pick_none = 0;

namespace {

// Saved windows one after the other, oldest first: left/top, right/bottom, the
// position of the next record (0 ends the stack), then the cells. Fourteen
// full screens fit (links stay 16-bit), so no nesting the program does runs out.
constexpr int kStackSize = 14 * (6 + 2 * pc::kScreenCells) + 6;
static_assert(kStackSize < 0x10000);
uint8_t window_stack[kStackSize];
// Opens that found no room: their closes must not restore an outer window.
int unsaved_opens = 0;

uint16_t get_word(int pos) { return uint16_t(window_stack[pos] | (window_stack[pos + 1] << 8)); }

void put_word(int pos, uint16_t w) {
  window_stack[pos] = uint8_t(w);
  window_stack[pos + 1] = uint8_t(w >> 8);
}

// Position of the end marker (the first record whose link word is 0).
int stack_end() {
  int pos = 0;
  while (get_word(pos + 4) != 0) pos = get_word(pos + 4);
  return pos;
}

bool window_is_valid() {
  return win_top <= win_bottom && win_left <= win_right && win_bottom < pc::kScreenRows &&
         win_right < pc::kScreenCols;
}

void put_cell(int row, int col, uint8_t c) {
  const int at = (row * pc::kScreenCols + col) * 2;
  pc::video_ram[at] = c;
  pc::video_ram[at + 1] = cur_attr;
}

// The start of a horizontal retrace, as the screen writer waits for it.
void wait_retrace() {
  for (int i = 0; i < 64 && (pc::read_display_status() & 1); ++i) {
  }
  for (int i = 0; i < 64 && !(pc::read_display_status() & 1); ++i) {
  }
}

}  // namespace

bool open_window() {
  if (!window_is_valid()) {
    ++unsaved_opens;
    return false;
  }
  const int pos = stack_end();
  const int cells = (win_right - win_left + 1) * (win_bottom - win_top + 1);
  if (pos + 12 + 2 * cells >= kStackSize) {
    ++unsaved_opens;
    return false;
  }
  mouse_hide();
  int at = pos + 6;
  for (int r = win_top; r <= win_bottom; ++r) {
    const int from = (r * pc::kScreenCols + win_left) * 2;
    const int bytes = (win_right - win_left + 1) * 2;
    std::memcpy(window_stack + at, pc::video_ram + from, size_t(bytes));
    at += bytes;
  }
  put_word(pos, uint16_t(win_left | (win_top << 8)));
  put_word(pos + 2, uint16_t(win_right | (win_bottom << 8)));
  put_word(pos + 4, uint16_t(at));
  pc::int10_scroll_up(0, cur_attr, win_top, win_left, win_bottom, win_right);
  mouse_show();
  return true;
}

void close_window() {
  if (unsaved_opens > 0) {
    --unsaved_opens;
    return;
  }
  if (get_word(4) == 0) return;
  int pos = 0;
  while (get_word(get_word(pos + 4) + 4) != 0) pos = get_word(pos + 4);
  mouse_hide();
  const uint16_t lt = get_word(pos), rb = get_word(pos + 2), next = get_word(pos + 4);
  win_left = uint8_t(lt);
  win_top = uint8_t(lt >> 8);
  win_right = uint8_t(rb);
  win_bottom = uint8_t(rb >> 8);
  int at = pos + 6;
  for (int r = win_top; r <= win_bottom; ++r) {
    for (int c = win_left; c <= win_right; ++c) {
      const int to = (r * pc::kScreenCols + c) * 2;
      wait_retrace();
      pc::video_ram[to] = window_stack[at];
      pc::video_ram[to + 1] = window_stack[at + 1];
      at += 2;
    }
  }
  std::memset(window_stack + pos, 0, size_t(next - pos + 1));
  mouse_show();
}

void draw_frame() {
  if (!window_is_valid()) return;
  mouse_hide();
  for (int r = win_top + 1; r < win_bottom; ++r) {
    put_cell(r, win_left, 0xBA);
    put_cell(r, win_right, 0xBA);
  }
  for (int c = win_left + 1; c < win_right; ++c) {
    put_cell(win_top, c, 0xCD);
    put_cell(win_bottom, c, 0xCD);
  }
  put_cell(win_top, win_left, 0xC9);
  put_cell(win_top, win_right, 0xBB);
  put_cell(win_bottom, win_left, 0xC8);
  put_cell(win_bottom, win_right, 0xBC);
  mouse_show();
}

void paint_bar(uint8_t row, uint8_t attr) {
  if (row < 4 || row >= pc::kScreenRows) return;
  mouse_hide();
  for (int c = win_left; c < win_right && c < pc::kScreenCols; ++c) {
    pc::int10_set_cursor_pos(row, uint8_t(c));
    const uint8_t ch = uint8_t(pc::int10_read_cell() & 0xFF);
    pc::int10_write_cell(ch, attr, 1);
  }
  mouse_show();
}

void pick_item() {
  pick_side = 0;
  pick_none = 0;
  if (!mouse_in_area()) {  // outside the menu: picks nothing
    pick_none = 1;
    return;
  }
  if (mouse_x == x_min) {
    pick_side = 'l';
    return;
  }
  if (mouse_x == x_max) {
    pick_side = 'r';
    return;
  }
  if (menu_choice == kMenuDrive) return;
  const int r1 = y_min / 8;
  const int r = mouse_y / 8;
  int k = -1;
  if (r < r1) {
    k = 0;
  } else if ((r - r1) % 2 == 0 && (r - r1) / 2 + 1 <= 8) {
    k = (r - r1) / 2 + 1;
  }
  if (k < 0) {
    pick_none = 1;
    return;
  }
  item_index = uint8_t(k);
  paint_bar(bar_row, bar_attr);
  bar_row = uint8_t(k == 0 ? r1 - 2 : r1 + 2 * (k - 1));
  paint_bar(bar_row, settings.color_highlight);
}

int window_depth() {
  int depth = 0;
  for (int pos = 0; get_word(pos + 4) != 0; pos = get_word(pos + 4)) ++depth;
  return depth;
}
