// Placeholder definitions until this module is written.
#include "screen/input.h"

uint16_t mouse_present{};
uint16_t mouse_buttons{};
uint16_t mouse_x, mouse_y;
uint16_t left_down, right_down;
uint16_t buttons_down{};
uint16_t x_min, x_max, y_min, y_max;
uint16_t saved_mouse_x, saved_mouse_y;
uint8_t key_ready{};
uint8_t tone_kind{};
uint8_t tone_length{};
uint16_t read_key() { return {}; }
bool peek_key() { return {}; }
void test_key() {}
void flush_keys() {}
uint8_t to_upper(uint8_t) { return {}; }
void save_kbd_flags() {}
void restore_kbd_flags() {}
void mouse_reset() {}
void mouse_init_cursor() {}
void mouse_show() {}
void mouse_hide() {}
void mouse_set_pos() {}
void mouse_set_area() {}
void mouse_default_area() {}
void mouse_home() {}
void mouse_read() {}
void mouse_read_presses() {}
void mouse_pos_from_cursor() {}
void mouse_to_cell() {}
uint16_t wait_key_or_click() { return {}; }
void wait_release() {}
void beep(uint8_t) {}
void delay(uint8_t) {}
void scroll_delay() {}
