// Placeholder definitions until this module is written.
#include "platform/video.h"

namespace pc {
// Answers the video services with zeros and empty bodies over a zeroed video_ram. It defines the
// same symbols as video.cpp, so a program links only one of them.
uint8_t video_ram[kScreenCells * 2]{};
uint16_t bios_video_segment() { return {}; }
uint16_t bios_crt_status_port() { return {}; }
uint8_t read_display_status() { return {}; }
uint8_t video_adapter_code() { return {}; }
void int10_set_cursor_shape(uint8_t, uint8_t) {}
void int10_set_cursor_pos(uint8_t, uint8_t) {}
// Stores nothing, so the caller's variables keep their values.
void int10_get_cursor_pos(uint8_t*, uint8_t*) {}
void int10_scroll_up(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void int10_scroll_down(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
uint16_t int10_read_cell() { return {}; }
void int10_write_cell(uint8_t, uint8_t, uint16_t) {}
}  // namespace pc
