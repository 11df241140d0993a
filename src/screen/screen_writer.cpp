// Placeholder definitions until this module is written.
#include "screen/screen_writer.h"

uint16_t video_segment{};
uint16_t crt_status_port{};
int8_t cur_row{};
uint8_t cur_col{};
uint16_t output_offset{};
uint8_t win_top, win_left, win_bottom, win_right;
uint8_t cur_attr{};
uint8_t bar_attr{};
uint8_t transparent_spaces{};
uint8_t num_digits{};
uint8_t zero_pad{};
uint8_t zero_suppress{};
uint8_t text_area_scroll_done{};
void init_video() {}
void set_output_pos() {}
void set_cursor() {}
void put_char(uint8_t) {}
void write_text(const char*) {}
void write_text_shaded(const char*, uint8_t) {}
void clear_window() {}
void clear_screen() {}
void scroll_window_up() {}
void scroll_window_down() {}
void scroll_text_area_up() {}
void scroll_text_area_down() {}
void clear_text_area() {}
void cursor_hide() {}
void cursor_show() {}
void read_screen_text(char*) {}
uint8_t read_attr() { return {}; }
void invert_attr() {}
void fill_screen_blank() {}
void write_number(uint16_t) {}
void write_number2(uint16_t) {}
void ToggleCursorFlash() {}
