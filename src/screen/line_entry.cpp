// Placeholder definitions until this module is written.
#include "screen/line_entry.h"

uint8_t typed_count{};
uint8_t pending_key_flag{};
uint8_t pending_key{};
InputBuffer<3> number_buffer{};
InputBuffer<1> char_buffer{};
InputBuffer<5> margin_buffer{};
InputBuffer<20> new_dir_buffer{};
InputBuffer<65> path_buffer_target{};
InputBuffer<65> path_buffer_dir{};
InputBuffer<65> path_buffer_redirect{};
void read_line(uint8_t*) {}
void write_3digits(uint16_t) {}
void cursor_advance() {}
void cursor_back() {}
void cursor_advance_blank() {}
void AskScrollSpeed() {}
bool parse_decimal(const uint8_t*, uint16_t*) { return {}; }
