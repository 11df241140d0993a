// The mouse driver (interrupt 33h): position in virtual pixels (8 per text cell),
// buttons, press counters, limits and the software text pointer.
#include "platform/mouse.h"

#include <algorithm>

#include "platform/frontend.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"

namespace pc {
namespace {

constexpr int kCellPixels = 8;
constexpr uint16_t kMaxX = 639, kMaxY = 199;  // 80 x 25 text mode

struct Driver {
  bool present = false;
  uint16_t button_count = 0;
  uint16_t x = 320, y = 100;
  uint16_t buttons = 0;
  int show_counter = -1;  // shown at 0
  uint16_t x_min = 0, x_max = kMaxX, y_min = 0, y_max = kMaxY;
  uint16_t screen_mask = 0xFFFF, pointer_mask = 0x7700;
  uint16_t presses[3] = {};
  uint16_t press_x[3] = {}, press_y[3] = {};
};
Driver drv;

uint16_t Clamp(int v, uint16_t lo, uint16_t hi) { return uint16_t(std::clamp<int>(v, lo, hi)); }

void MoveTo(int x, int y) {
  drv.x = Clamp(x, drv.x_min, drv.x_max);
  drv.y = Clamp(y, drv.y_min, drv.y_max);
}

// A host event at a text cell: the position is where it happened (kept on the
// screen), never moved into the limits, so a click outside the program's area
// reads as outside. Only the drawn pointer keeps to the limits.
void MoveToCell(int row, int col) {
  drv.x = uint16_t(std::clamp(col, 0, kScreenCols - 1) * kCellPixels);
  drv.y = uint16_t(std::clamp(row, 0, kScreenRows - 1) * kCellPixels);
}

}  // namespace

namespace mouse {

void set_present(bool present, uint16_t buttons) {
  drv.present = present;
  drv.button_count = present ? buttons : 0;
}

void host_move(int row, int col) {
  if (drv.present) MoveToCell(row, col);
}

void host_press(uint8_t bits, int row, int col) {
  if (!drv.present) return;
  MoveToCell(row, col);
  for (int b = 0; b < 3; ++b) {
    const uint16_t bit = uint16_t(1 << b);
    if ((bits & bit) && !(drv.buttons & bit)) {
      ++drv.presses[b];
      drv.press_x[b] = drv.x;
      drv.press_y[b] = drv.y;
    }
  }
  drv.buttons |= bits & 7;
}

void host_release(uint8_t bits, int row, int col) {
  if (!drv.present) return;
  MoveToCell(row, col);
  drv.buttons &= uint16_t(~bits);
}

bool buttons_held() { return drv.buttons != 0; }

Pointer pointer() {
  return {drv.present && drv.show_counter == 0, Clamp(drv.y, drv.y_min, drv.y_max) / kCellPixels,
          Clamp(drv.x, drv.x_min, drv.x_max) / kCellPixels, drv.screen_mask, drv.pointer_mask};
}

}  // namespace mouse

uint16_t int33_reset(uint16_t* buttons) {
  if (!drv.present) {
    if (buttons) *buttons = 0;
    return 0;
  }
  // A reset puts the pointer hidden in the middle of the screen, limits to the
  // whole screen, default masks, no presses; buttons held stay held.
  const Driver keep = drv;
  drv = Driver{};
  drv.present = true;
  drv.button_count = keep.button_count;
  drv.buttons = keep.buttons;
  if (buttons) *buttons = drv.button_count;
  return 0xFFFF;
}

void int33_show_pointer() {
  if (drv.show_counter < 0) ++drv.show_counter;
}

void int33_hide_pointer() { --drv.show_counter; }

void int33_get_state(uint16_t* buttons, uint16_t* x, uint16_t* y) {
  frontend::hooks().poll();
  if (buttons) *buttons = drv.buttons;
  if (x) *x = drv.x;
  if (y) *y = drv.y;
}

void int33_set_pos(uint16_t x, uint16_t y) { MoveTo(x, y); }

void int33_get_presses(uint16_t button, uint16_t* state, uint16_t* count, uint16_t* x,
                       uint16_t* y) {
  frontend::hooks().poll();
  if (state) *state = drv.buttons;
  if (button > 2) {
    if (count) *count = 0;
    if (x) *x = drv.x;
    if (y) *y = drv.y;
    return;
  }
  if (count) *count = drv.presses[button];
  if (x) *x = drv.press_x[button];
  if (y) *y = drv.press_y[button];
  drv.presses[button] = 0;
}

void int33_set_x_limits(uint16_t min, uint16_t max) {
  drv.x_min = std::min(min, max);
  drv.x_max = std::max(min, max);
  MoveTo(drv.x, drv.y);
}

void int33_set_y_limits(uint16_t min, uint16_t max) {
  drv.y_min = std::min(min, max);
  drv.y_max = std::max(min, max);
  MoveTo(drv.x, drv.y);
}

void int33_set_text_pointer(uint16_t screen_mask, uint16_t pointer_mask) {
  drv.screen_mask = screen_mask;
  drv.pointer_mask = pointer_mask;
}

}  // namespace pc
