// Keyboard, mouse, tones and timing: the BIOS keyboard, the mouse driver with
// the optional button swap, waiting for a key or a click, and DOS-clock delays.
#include "screen/input.h"

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/speaker.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/settings_record.h"

// Holds the input state that the screens share and the polling that fills it. mouse_reset()
// decides mouse_present, and while that is 0 the other driver calls are skipped. A mouse read
// stores position and buttons in the globals after the optional swap, so callers see left and
// right as the user set them. The limits in x_min to y_max take effect only through
// mouse_set_area(). Waits poll and idle in turn, and delays are measured on the DOS clock.
uint16_t mouse_present = 0;
uint16_t mouse_buttons = 0;
uint16_t mouse_x = 0, mouse_y = 0;
uint16_t left_down = 0, right_down = 0;
uint16_t buttons_down = 0;
uint16_t x_min = 8, x_max = 624, y_min = 24, y_max = 192;
uint16_t saved_mouse_x = 104, saved_mouse_y = 40;
uint8_t key_ready = 0;
uint8_t tone_kind = 0;
uint8_t tone_length = 10;

uint16_t read_key() { return pc::int16_read_key(); }

bool peek_key() {
  uint16_t code = 0;
  return pc::int16_peek_key(&code);
}

void test_key() { key_ready = peek_key() ? 1 : 0; }

void flush_keys() { pc::bios_flush_keys(); }

uint8_t to_upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

void save_kbd_flags() { saved_kbd_flags = pc::bios_get_shift_state(); }

void restore_kbd_flags() { pc::bios_set_shift_state(saved_kbd_flags); }

void mouse_reset() {
  uint16_t buttons = 0;
  const uint16_t status = pc::int33_reset(&buttons);
  mouse_present = status != 0 ? 1 : 0;
  if (mouse_present) mouse_buttons = buttons;
}

void mouse_init_cursor() {
  if (mouse_present) pc::int33_set_text_pointer(0xFFFF, 0x7700);
}

void mouse_show() {
  if (mouse_present) pc::int33_show_pointer();
}

void mouse_hide() {
  if (mouse_present) pc::int33_hide_pointer();
}

void mouse_set_pos() {
  if (!mouse_present) return;
  mouse_hide();
  pc::int33_set_pos(mouse_x, mouse_y);
  mouse_show();
}

namespace {
// The limits last put in force, kept apart from x_min to y_max because a screen may change those
// afterwards for its own use.
uint16_t area_x_min = 8, area_x_max = 624, area_y_min = 24, area_y_max = 192;
}  // namespace

void mouse_set_area() {
  // Copied even without a mouse, so mouse_in_area() always matches the last call.
  area_x_min = x_min;
  area_x_max = x_max;
  area_y_min = y_min;
  area_y_max = y_max;
  if (!mouse_present) return;
  mouse_hide();
  pc::int33_set_x_limits(x_min, x_max);
  pc::int33_set_y_limits(y_min, y_max);
  // The pointer jumps to the top left of the area, but mouse_x and mouse_y keep their old values.
  // A caller that wants another place calls mouse_set_pos() afterwards.
  pc::int33_set_pos(uint16_t(x_min + 8), y_min);
  mouse_show();
}

// At 8 units to a cell these limits are columns 1 to 78 and rows 3 to 24.
void mouse_default_area() {
  x_min = 8;
  x_max = 624;
  y_min = 24;
  y_max = 192;
  mouse_set_area();
}

void mouse_home() {
  mouse_default_area();
  mouse_x = 104;
  mouse_y = 40;
  mouse_set_pos();
}

namespace {

// Must run exactly once after each fresh read, since a second run would swap the buttons back.
void apply_swap() {
  if (settings.mouse_buttons_reversed == 1) {
    const uint16_t t = left_down;
    left_down = right_down;
    right_down = t;
  }
  buttons_down = uint16_t(left_down + right_down);
}

}  // namespace

void mouse_read() {
  if (!mouse_present) return;
  uint16_t buttons = 0;
  pc::int33_get_state(&buttons, &mouse_x, &mouse_y);
  left_down = buttons & 1;
  // Bits above the second stay in the value, so a middle button (4) gives 2 and counts as the
  // right one.
  right_down = uint16_t(buttons >> 1);
  apply_swap();
}

// Asks for presses since the last query rather than the present state, which catches a click that
// began and ended between two calls. mouse_x and mouse_y stay unchanged.
void mouse_read_presses() {
  if (!mouse_present) return;
  uint16_t state = 0, count = 0, x = 0, y = 0;
  pc::int33_get_presses(0, &state, &count, &x, &y);
  left_down = count != 0 ? 1 : 0;
  pc::int33_get_presses(1, &state, &count, &x, &y);
  right_down = count != 0 ? 1 : 0;
  apply_swap();
}

void mouse_pos_from_cursor() {
  mouse_y = uint16_t(cur_row * 8);
  mouse_x = uint16_t(cur_col * 8);
}

// Rounds up to the next cell: mouse_y 40 gives row 5, 41 gives row 6. Positions up to 8 are pinned
// to row 0 and column 1.
void mouse_to_cell() {
  cur_row = mouse_y <= 8 ? 0 : int8_t((mouse_y + 7) / 8);
  cur_col = mouse_x <= 8 ? 1 : uint8_t((mouse_x + 7) / 8);
}

bool mouse_in_area() {
  return mouse_x >= area_x_min && mouse_x <= area_x_max && mouse_y >= area_y_min &&
         mouse_y <= area_y_max;
}

// A click wins over a waiting key, which stays in the buffer. The button may still be down on
// return, so the caller needs wait_release() or the next call returns at once.
uint16_t wait_key_or_click() {
  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (buttons_down != 0) return 0;
    }
    test_key();
    if (key_ready) return read_key();
    pc::int28_idle();
  }
}

namespace {

void show_release_message() {
  const int8_t row = cur_row;
  const uint8_t col = cur_col;
  const uint8_t attr = cur_attr;
  const uint8_t top = win_top, left = win_left, bottom = win_bottom, right = win_right;
  set_window(7, 8, 17, 72);
  cur_attr = settings.color_highlight;
  open_window();
  draw_frame();
  win_left = 21;
  go_to(8, 21);
  write_text(
      "PLEASE release your Drag button\r\r"
      "on your Mouse, Trackball or other\r\r"
      "pointing device.\r\r"
      "                   THEN PRESS A KEY.");
  buttons_down = 0;
  // Keys typed earlier are dropped first, or they would dismiss the message unseen.
  flush_keys();
  read_key();
  close_window();
  set_window(top, left, bottom, right);
  cur_row = row;
  cur_col = col;
  cur_attr = attr;
  set_output_pos();
  set_cursor();
}

}  // namespace

void wait_release() {
  if (mouse_present) {
    bool held = true;
    // Waits at most 255 times a tenth of a second, about 25 seconds, before asking the user to let
    // go.
    for (int i = 0; i < 255; ++i) {
      mouse_read();
      if (buttons_down == 0) {
        held = false;
        break;
      }
      delay(10);
    }
    if (held) {
      mouse_read();
      if (buttons_down != 0) show_release_message();
    }
  }
  buttons_down = 0;
}

void beep(uint8_t kind) {
  tone_kind = kind;
  if (settings.sound_off == 1) return;
  tone_length = 10;
  const uint32_t first = kind == kToneError ? 392 : 523;
  const uint32_t second = kind == kToneError ? 196 : 261;
  const uint32_t notes[2] = {first, second};
  for (uint32_t n : notes) {
    // The divisor falls as the pitch rises: 392 gives 3376 and 196 gives 6753. Both kinds drop by
    // an octave.
    pc::speaker_on(uint16_t(1323648 / n));
    delay(tone_length);
    pc::speaker_off();
  }
}

namespace {

int hundredths_of_day(const pc::DosTime& t) {
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

}  // namespace

void delay(uint8_t n) {
  pc::DosTime now{};
  pc::int21_get_time(&now);
  pc::DosTime target = now;
  // n is in hundredths of a second. One carry is enough for n up to 100: 95 plus 10 becomes 5 in
  // the next second.
  int h = target.hundredths + n;
  int s = target.second, m = target.minute, hr = target.hour;
  if (h >= 100) {
    h -= 100;
    ++s;
  }
  if (s >= 60) {
    s -= 60;
    ++m;
  }
  if (m >= 60) {
    m -= 60;
    ++hr;
  }
  if (hr == 24) hr = 0;  // past midnight the target lies "earlier": the wait ends at once
  target = {uint8_t(hr), uint8_t(m), uint8_t(s), uint8_t(h)};
  const int goal = hundredths_of_day(target);
  for (;;) {
    pc::int21_get_time(&now);
    const bool later_minute =
        now.hour > target.hour || (now.hour == target.hour && now.minute > target.minute);
    const bool same_minute = now.hour == target.hour && now.minute == target.minute;
    const bool not_earlier = now.second > target.second ||
                             (now.second == target.second && now.hundredths >= target.hundredths);
    if (later_minute || (same_minute && not_earlier)) return;
    const int remaining = goal - hundredths_of_day(now);
    // More than n to go means the clock was set back: stop rather than wait it out.
    if (remaining <= 0 || remaining > n) return;
    pc::idle_wait(uint16_t(remaining));
  }
}

void scroll_delay() {
  if (settings.mouse_scroll_speed >= 100) return;
  const int n = 100 - settings.mouse_scroll_speed;
  if (n <= 5) {
    // The fastest speeds were short CPU-bound loops; one clock tick feels the same.
    pc::idle_wait(1);
    return;
  }
  // A speed of 50 waits 10 hundredths and a speed of 0 waits 20; 100 or more does not wait at all.
  delay(uint8_t(n / 5));
}
