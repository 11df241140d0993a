// The screen writer: direct stores into the text buffer, the mark-up of screen
// texts, BIOS clearing and scrolling, reading cells back and the number writers.
#include "screen/screen_writer.h"

#include "platform/video.h"
#include "screen/input.h"
#include "state/settings_record.h"

uint16_t video_segment = pc::kSegmentColour;
uint16_t crt_status_port = 0x3DA;
int8_t cur_row = 0;
uint8_t cur_col = 0;
uint16_t output_offset = 0;
uint8_t win_top = 0, win_left = 0, win_bottom = 24, win_right = 79;
uint8_t cur_attr = 0x07;
uint8_t bar_attr = 0x1F;
uint8_t transparent_spaces = 0;
uint8_t num_digits = 0;
uint8_t zero_pad = 0;
uint8_t zero_suppress = 0;
uint8_t text_area_scroll_done = 0;

namespace {

constexpr uint16_t kVideoBytes = pc::kScreenCells * 2;
constexpr int kRetraceReads = 64;  // bound on each half of the retrace wait

// Waits for the start of a horizontal retrace: while bit 0 is set, then while
// it is clear. Bounded, so a display that never toggles cannot stall the writer.
void wait_retrace() {
  for (int i = 0; i < kRetraceReads && (pc::read_display_status() & 1); ++i) {
  }
  for (int i = 0; i < kRetraceReads && !(pc::read_display_status() & 1); ++i) {
  }
}

// One cell at a byte offset; offsets past the last cell are dropped (a text run
// past row 24 would leave the buffer).
void store_cell(uint16_t offset, uint8_t c, uint8_t attr) {
  if (offset + 1 >= kVideoBytes) return;
  pc::video_ram[offset] = c;
  pc::video_ram[offset + 1] = attr;
  pc::video_drop_text(offset / 2);
}

void write_marked_up(const char* s, bool shaded, uint8_t shade) {
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(s); *p; ++p) {
    uint8_t c = *p;
    if (c == uint8_t(kNewLine)) {
      cur_col = win_left;
      cur_row = int8_t(cur_row + 1);
      set_output_pos();
      set_cursor();
      continue;
    }
    if (c == uint8_t(kHighlight)) {
      if (!p[1]) break;  // a trailing 01h has nothing to highlight
      c = *++p;
      if (shaded && c == 0xB0) c = shade;
      const uint8_t saved = cur_attr;
      cur_attr = settings.color_highlight;
      put_char(c);
      cur_attr = saved;
    } else {
      if (shaded && c == 0xB0) c = shade;
      if (transparent_spaces == 1 && c == ' ') {
        output_offset = uint16_t(output_offset + 2);
      } else {
        put_char(c);
      }
    }
    ++cur_col;
    set_cursor();
  }
}

void scroll(bool up, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  mouse_hide();
  if (up) {
    pc::int10_scroll_up(1, cur_attr, top, left, bottom, right);
  } else {
    pc::int10_scroll_down(1, cur_attr, top, left, bottom, right);
  }
  mouse_show();
}

}  // namespace

void init_video() {
  video_segment = pc::bios_video_segment();
  crt_status_port = pc::bios_crt_status_port();
}

void set_output_pos() { output_offset = uint16_t((cur_row * 80 + cur_col) * 2); }

void set_cursor() {
  if (cur_row < 0) cur_row = 0;
  // A text that ran past the screen's edge leaves the cursor at the edge.
  const uint8_t row = cur_row > 24 ? 24 : uint8_t(cur_row);
  const uint8_t col = cur_col > 79 ? 79 : cur_col;
  pc::int10_set_cursor_pos(row, col);
}

void put_char(uint8_t c) {
  if (settings.snow_check == 1) wait_retrace();
  store_cell(output_offset, c, cur_attr);
  output_offset = uint16_t(output_offset + 2);
}

void put_text_char(uint8_t stand_in, char32_t ch, char32_t mark) {
  const uint16_t offset = output_offset;
  put_char(stand_in);
  if (offset + 1 < kVideoBytes) pc::video_set_text(offset / 2, ch, mark);
}

void write_text(const char* s) { write_marked_up(s, false, 0); }

void write_text_shaded(const char* s, uint8_t c) { write_marked_up(s, true, c); }

void clear_window() {
  mouse_hide();
  pc::int10_scroll_up(0, cur_attr, win_top, win_left, win_bottom, win_right);
  mouse_show();
}

void clear_screen() { pc::int10_scroll_up(0, 0x07, 0, 0, 24, 79); }

void scroll_window_up() { scroll(true, win_top, win_left, win_bottom, uint8_t(win_right - 1)); }

void scroll_window_down() { scroll(false, win_top, win_left, win_bottom, uint8_t(win_right - 1)); }

// The viewer keeps its own rule of one scroll between two drawings; each scroll
// here sets text_area_scroll_done for it.
void scroll_text_area_up() {
  scroll(true, 0, 0, 23, 79);
  text_area_scroll_done = 1;
}

void scroll_text_area_down() {
  scroll(false, 0, 0, 23, 79);
  text_area_scroll_done = 1;
}

void clear_text_area() {
  mouse_hide();
  pc::int10_scroll_up(0, cur_attr, 0, 0, 23, 79);
  mouse_show();
}

void cursor_hide() { pc::int10_set_cursor_shape(0x20, 0); }

void cursor_show() { pc::int10_set_cursor_shape(6, 7); }

void read_screen_text(char* buf13) {
  uint8_t row = 0, col = 0;
  pc::int10_get_cursor_pos(&row, &col);
  for (int i = 0; i < 12; ++i) {
    pc::int10_set_cursor_pos(row, uint8_t(col + i > 79 ? 79 : col + i));
    const char c = char(pc::int10_read_cell() & 0xFF);
    buf13[i] = c == ' ' ? '\0' : c;
  }
  buf13[12] = '\0';
  pc::int10_set_cursor_pos(row, col);
}

uint8_t read_attr() { return uint8_t(pc::int10_read_cell() >> 8); }

void invert_attr() {
  cur_attr = uint8_t((cur_attr & 0x88) | ((cur_attr & 0x07) << 4) | ((cur_attr >> 4) & 0x07));
}

void fill_screen_blank() {
  const uint8_t saved = cur_attr;
  cur_attr = settings.color_normal;
  output_offset = 0;
  for (int i = 0; i < pc::kScreenCells; ++i) put_char(' ');
  cur_attr = saved;
}

namespace {

// Writes `positions` digits of value from the highest; leading zeros as
// zero_pad says when `suppress`. A quotient above 9 in the first position shows
// as the character after '9', as the value did not fit.
void write_digits(uint16_t value, int positions, bool suppress) {
  static constexpr uint16_t kDivisors[5] = {10000, 1000, 100, 10, 1};
  uint32_t rest = value;
  bool leading = true;
  for (int i = 5 - positions; i < 5; ++i) {
    const uint32_t digit = rest / kDivisors[i];
    rest %= kDivisors[i];
    uint8_t c = uint8_t('0' + digit);
    if (digit != 0) leading = false;
    if (suppress && leading && zero_pad == 0) c = ' ';
    put_char(c);
    ++cur_col;
    set_output_pos();
  }
}

}  // namespace

void write_number(uint16_t value) {
  int positions = 4;
  if (num_digits == 1) positions = 1;
  if (num_digits == 2) positions = 2;
  if (num_digits >= 5) positions = 5;
  write_digits(value, positions, zero_suppress == 2);
}

void write_number2(uint16_t value) {
  int positions = 5;
  if (num_digits >= 1 && num_digits <= 4) positions = num_digits;
  write_digits(value, positions, true);
  if (value % 10 != 0) zero_pad = 1;
}

void ToggleCursorFlash() {
  const int8_t row = cur_row;
  const uint8_t col = cur_col;
  const uint8_t attr = cur_attr;
  mouse_hide();
  settings.color_cursor ^= 0x80;
  cur_attr = (settings.color_cursor & 0x80) ? settings.color_cursor : settings.color_highlight;
  go_to(24, 70);
  put_char(0x0F);
  mouse_show();
  cur_row = row;
  cur_col = col;
  cur_attr = attr;
  set_output_pos();
  set_cursor();
}
