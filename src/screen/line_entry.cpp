// The line editor of every typed answer, the decimal converter, the 3-digit
// writer and the mouse scroll-speed prompt.
#include "screen/line_entry.h"

#include <cstring>

#include "platform/char_width.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/text_reading.h"
#include "screen/input.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/settings_record.h"

uint8_t typed_count = 0;
uint8_t pending_key_flag = 0;
uint8_t pending_key = 0;
InputBuffer<3> number_buffer{};
InputBuffer<1> char_buffer{};
InputBuffer<5> margin_buffer{};
InputBuffer<20> new_dir_buffer{};
InputBuffer<65> path_buffer_target{};
InputBuffer<65> path_buffer_dir{};
InputBuffer<65> path_buffer_redirect{};

namespace {

// Writes a character of the entry at the output position and moves on.
void echo(uint8_t byte, char32_t wide) {
  if (wide != 0)
    put_text_char(byte, wide, 0);
  else
    put_char(byte);
  cursor_advance();
}

void rub_out() {
  cursor_back();
  put_char(' ');
  set_output_pos();
}

// The editor of every typed answer: characters into text[0, max), their count
// returned (*cancelled tells Esc or the right button; the text typed so far
// stays). `wide`, when given, also takes the characters
// beyond code page 437's keys (a stand-in byte in text, the character in
// wide), and its first `offered` characters stand shown: an editing key keeps
// them, the first character typed or pasted replaces them.
//
// Keys typed ahead stay in the keyboard buffer: each one is taken out as it is
// echoed, so fast-typed text arrives whole. Pasted text (characters only, never
// Enter or Esc) is typed in up to the buffer's length; it cannot end the entry.
int edit_line(uint8_t max, uint8_t* text, char32_t* wide, int offered, bool* cancelled) {
  *cancelled = false;
  int at = 0;
  for (; at < offered; ++at) echo(text[at], wide ? wide[at] : 0);
  bool fresh = offered > 0;  // the offered text goes at the first character
  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        *cancelled = true;
        return at;
      }
    }
    uint16_t code = 0;
    uint8_t pasted = 0;
    char32_t beyond = 0;
    if (pending_key_flag == 1) {
      pending_key_flag = 0;
      code = pending_key;
    } else if (pc::take_pasted(&pasted)) {
      if (pasted < 0x20 || (at >= max && !fresh)) continue;
      code = pasted;
    } else if (wide != nullptr && pc::take_char(&beyond)) {
      if (pc::char_cells(beyond) != 1) continue;  // one cell per character here
    } else {
      if (!peek_key()) {
        pc::int28_idle();
        continue;
      }
      code = read_key();
    }
    const uint8_t c = beyond != 0 ? pc::nearest_cp437(beyond) : uint8_t(code & 0xFF);
    bool backspace = beyond == 0 && c == 0x08;
    if (beyond == 0 && c == 0) {
      if ((code >> 8) != pc::kScanLeft) continue;
      backspace = true;
    }
    if (backspace) {
      fresh = false;
      if (at > 0) {
        --at;
        rub_out();
      }
      continue;
    }
    if (beyond == 0) {
      if (c == 0x0D) return at;
      if (c == 0x1B) {
        *cancelled = true;
        return at;
      }
      if (c < 0x1A) continue;
    }
    if (fresh) {
      fresh = false;
      for (; at > 0; --at) rub_out();
    }
    if (at < max) {
      text[at] = c;
      if (wide) wide[at] = beyond;
      echo(c, beyond);
      ++at;
    }
  }
}

}  // namespace

void read_line(uint8_t* buf) {
  uint8_t* text = buf + 2;
  bool cancelled = false;
  const int at = edit_line(buf[0], text, nullptr, 0, &cancelled);
  typed_count = cancelled ? kCancelled : uint8_t(at);
  text[at] = 0x0D;
  text[at + 1] = 0;
  buf[1] = typed_count;
}

bool read_find_text(FindText& t) {
  uint8_t bytes[kFindTextMax];
  char32_t wide[kFindTextMax];
  std::memcpy(bytes, t.bytes, sizeof bytes);
  std::memcpy(wide, t.wide, sizeof wide);
  bool cancelled = false;
  const int n = edit_line(kFindTextMax, bytes, wide, t.count, &cancelled);
  if (cancelled) return false;
  std::memcpy(t.bytes, bytes, sizeof bytes);
  std::memcpy(t.wide, wide, sizeof wide);
  t.count = uint8_t(n);
  return true;
}

bool parse_decimal(const uint8_t* buf, uint16_t* value) {
  const uint8_t n = buf[1];
  const uint8_t* text = buf + 2;
  uint32_t v = 0;
  bool ok = n <= 5;
  if (ok && n == 0) ok = false;  // the terminating 0Dh is no digit
  for (int i = 0; ok && i < n; ++i) {
    v *= 10;
    if (text[i] < '0' || text[i] > '9') ok = false;
    v += uint32_t(text[i] - '0');
    if (v > 0xFFFF) ok = false;
  }
  if (!ok) {
    beep(kToneError);
    return false;
  }
  *value = uint16_t(v);
  return true;
}

void write_3digits(uint16_t n) {
  const uint8_t hundreds = uint8_t(n / 100 % 10), tens = uint8_t(n / 10 % 10),
                units = uint8_t(n % 10);
  put_char(hundreds ? uint8_t('0' + hundreds) : ' ');
  put_char(hundreds || tens ? uint8_t('0' + tens) : ' ');
  put_char(uint8_t('0' + units));
  cur_col = uint8_t(cur_col + 3);
  set_output_pos();
}

void cursor_advance() {
  ++cur_col;
  if (cur_col > 79) {
    cur_col = 0;
    ++cur_row;
  }
  set_cursor();
  set_output_pos();
}

void cursor_back() {
  if (cur_col == 0) {
    if (cur_row > 0) {
      --cur_row;
      cur_col = 79;
    }
  } else {
    --cur_col;
  }
  set_cursor();
  set_output_pos();
}

void cursor_advance_blank() {
  cursor_advance();
  put_char(' ');
}

void AskScrollSpeed() {
  const int8_t row = cur_row;
  const uint8_t col = cur_col;
  const uint8_t attr = cur_attr;
  set_window(10, 20, 15, 60);
  cur_attr = settings.color_normal;
  open_window();
  draw_frame();
  go_to(14, 33);
  write_3digits(settings.mouse_scroll_speed);
  win_left = 25;
  go_to(11, 25);
  write_text("Enter mouse scroll speed (0-100)\r\r\rSet at:");
  go_to(12, 33);
  set_cursor();
  cursor_show();
  read_line(number_buffer);
  cursor_hide();
  uint16_t value = 0;
  if (number_buffer.count != kCancelled && number_buffer.text[0] != 0x0D &&
      parse_decimal(number_buffer, &value)) {
    settings.mouse_scroll_speed = uint8_t(value > 100 ? 100 : value);
  }
  close_window();
  cur_row = row;
  cur_col = col;
  cur_attr = attr;
  set_output_pos();
  set_cursor();
}
