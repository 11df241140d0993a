// The line editor of every typed answer, and the decimal converter.
#pragma once
#include <cstdint>

// A DOS buffered-input block: maximum, count (FFh = cancelled), text + 0Dh + NUL.
template <int Max>
struct InputBuffer {
  uint8_t max = Max;
  uint8_t count = 0;
  char text[Max + 2] = {};
};
constexpr uint8_t kCancelled = 0xFF;

extern uint8_t typed_count;
extern uint8_t pending_key_flag;
extern uint8_t pending_key;

// Edits buf (max at byte 0) at the current position; see InputBuffer.
void read_line(uint8_t* buf);
template <int Max>
inline void read_line(InputBuffer<Max>& b) {
  read_line(&b.max);
}
// A text to find: its characters as code page 437 bytes and, beside each, the
// character it stands for when the code page lacks it (0 when the byte says it).
constexpr int kFindTextMax = 64;
struct FindText {
  uint8_t count = 0;
  uint8_t bytes[kFindTextMax] = {};
  char32_t wide[kFindTextMax] = {};
};
// Edits t at the current position as read_line edits, offering its text: shown,
// kept by Enter, edited by Backspace or Left, replaced by the first character
// typed or pasted. Takes characters beyond code page 437 too. False (t
// unchanged) when cancelled; an empty text is a text of count 0.
bool read_find_text(FindText& t);
// The typed text as a 16-bit number; false (after the error tone) when it is not one.
bool parse_decimal(const uint8_t* buf, uint16_t* value);
template <int Max>
inline bool parse_decimal(const InputBuffer<Max>& b, uint16_t* value) {
  return parse_decimal(&b.max, value);
}
void write_3digits(uint16_t n);
void cursor_advance();
void cursor_back();
void cursor_advance_blank();

// The buffers of the program.
extern InputBuffer<3> number_buffer;
extern InputBuffer<1> char_buffer;
extern InputBuffer<5> margin_buffer;
extern InputBuffer<20> new_dir_buffer;
extern InputBuffer<65> path_buffer_target;
extern InputBuffer<65> path_buffer_dir;
extern InputBuffer<65> path_buffer_redirect;

// Ctrl-S on the file list: the mouse scroll speed prompt.
void AskScrollSpeed();
