// Keyboard, mouse, tones and timing for the whole program.
#pragma once
#include <cstdint>

// MouseState
extern uint16_t mouse_present;
extern uint16_t mouse_buttons;
extern uint16_t mouse_x, mouse_y;
extern uint16_t left_down, right_down;
extern uint16_t buttons_down;
extern uint16_t x_min, x_max, y_min, y_max;
extern uint16_t saved_mouse_x, saved_mouse_y;

extern uint8_t key_ready;
extern uint8_t tone_kind;
extern uint8_t tone_length;

uint16_t read_key();
bool peek_key();
void test_key();
void flush_keys();
uint8_t to_upper(uint8_t c);
void save_kbd_flags();
void restore_kbd_flags();

void mouse_reset();
void mouse_init_cursor();
void mouse_show();
void mouse_hide();
void mouse_set_pos();
void mouse_set_area();
void mouse_default_area();
void mouse_home();
void mouse_read();
void mouse_read_presses();
void mouse_pos_from_cursor();
void mouse_to_cell();
// Whether the pointer's position (mouse_x, mouse_y) lies in the area last given
// to the driver by mouse_set_area(). The pointer drawn stays in that area, but a
// terminal click is reported where it landed: a screen acts on a click outside
// its area only by a rule it has for one.
bool mouse_in_area();

// Returns the key code when a key ended the wait, 0 when a click did.
uint16_t wait_key_or_click();
void wait_release();
void beep(uint8_t kind);
void delay(uint8_t n);
void scroll_delay();

constexpr uint8_t kToneDone = 1;   // completion, the notice beep
constexpr uint8_t kToneError = 2;  // the error beep
