// The line editor of every typed answer, the decimal converter, the 3-digit
// writer and the mouse scroll-speed prompt.
#include "screen/line_entry.h"

#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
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

// Keys typed ahead stay in the keyboard buffer: each one is taken out as it is
// echoed, so fast-typed text arrives whole. Pasted text (characters only, never
// Enter or Esc) is typed in up to the buffer's length; it cannot end the entry.
void read_line(uint8_t* buf) {
  const uint8_t max = buf[0];
  uint8_t* text = buf + 2;
  int at = 0;
  bool cancelled = false;
  typed_count = 0;
  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        cancelled = true;
        break;
      }
    }
    uint16_t code = 0;
    uint8_t pasted = 0;
    if (pending_key_flag == 1) {
      pending_key_flag = 0;
      code = pending_key;
    } else if (pc::take_pasted(&pasted)) {
      if (pasted < 0x20 || typed_count >= max) continue;
      code = pasted;
    } else {
      if (!peek_key()) {
        pc::int28_idle();
        continue;
      }
      code = read_key();
    }
    const uint8_t c = uint8_t(code & 0xFF);
    bool backspace = c == 0x08;
    if (c == 0) {
      if ((code >> 8) != pc::kScanLeft) continue;
      backspace = true;
    }
    if (backspace) {
      if (at > 0) {
        --at;
        --typed_count;
        cursor_back();
        put_char(' ');
        set_output_pos();
      }
      continue;
    }
    if (c == 0x0D) break;
    if (c == 0x1B) {
      cancelled = true;
      break;
    }
    if (c < 0x1A) continue;
    if (typed_count < max) {
      text[at++] = c;
      put_char(c);
      cursor_advance();
      ++typed_count;
    }
  }
  if (cancelled) typed_count = kCancelled;
  text[at] = 0x0D;
  text[at + 1] = 0;
  buf[1] = typed_count;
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
