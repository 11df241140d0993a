// The screen writer: characters and attributes straight into the text buffer,
// the two-byte mark-up of screen texts, BIOS clearing and scrolling, reading
// cells back, and the number writers.
#pragma once
#include <cstdint>

// Mark-up bytes of screen texts.
constexpr char kNewLine = '\x0D';    // next row, back to win_left
constexpr char kHighlight = '\x01';  // the next byte in color_highlight

// ScreenState
extern uint16_t video_segment;
extern uint16_t crt_status_port;
extern int8_t cur_row;
extern uint8_t cur_col;
extern uint16_t output_offset;
extern uint8_t win_top, win_left, win_bottom, win_right;
extern uint8_t cur_attr;
extern uint8_t bar_attr;
extern uint8_t transparent_spaces;
extern uint8_t num_digits;
extern uint8_t zero_pad;
extern uint8_t zero_suppress;

void init_video();
void set_output_pos();
void set_cursor();
void put_char(uint8_t c);
// As put_char(stand_in), for a character of a UTF-8 text that code page 437
// lacks (ch, or pc::kWideRight for the right half of a wide one) or that
// carries a combining mark; the stand-in shows where the character cannot.
void put_text_char(uint8_t stand_in, char32_t ch, char32_t mark);
void write_text(const char* s);
void write_text_shaded(const char* s, uint8_t c);
void clear_window();
void clear_screen();
void scroll_window_up();
void scroll_window_down();
void scroll_text_area_up();
void scroll_text_area_down();
void clear_text_area();
extern uint8_t text_area_scroll_done;  // the one-shot flag of the text-area scrolls
void cursor_hide();
void cursor_show();
void read_screen_text(char* buf13);
uint8_t read_attr();
void invert_attr();
void fill_screen_blank();
// First writer: page numbers, codes, counts (num_digits, zero_suppress, zero_pad).
void write_number(uint16_t value);
// Second writer: sizes, dates, margins (num_digits, zero_pad).
void write_number2(uint16_t value);
// Alt-F: flips the cursor flash and writes its indicator at (24, 70).
void ToggleCursorFlash();

// Convenience for callers: position and output offset in one step.
inline void go_to(int row, int col) {
  cur_row = int8_t(row);
  cur_col = uint8_t(col);
  set_output_pos();
}
