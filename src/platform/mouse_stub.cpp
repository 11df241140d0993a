// Placeholder definitions until this module is written.
#include "platform/mouse.h"

namespace pc {
// Acts as a machine with no mouse driver: reset returns 0, and the other calls do nothing and keep
// no state.
uint16_t int33_reset(uint16_t*) { return {}; }
void int33_show_pointer() {}
void int33_hide_pointer() {}
// Nothing is written through the pointers, so the caller's variables keep their earlier values.
void int33_get_state(uint16_t*, uint16_t*, uint16_t*) {}
void int33_set_pos(uint16_t, uint16_t) {}
void int33_get_presses(uint16_t, uint16_t*, uint16_t*, uint16_t*, uint16_t*) {}
void int33_set_x_limits(uint16_t, uint16_t) {}
void int33_set_y_limits(uint16_t, uint16_t) {}
void int33_set_text_pointer(uint16_t, uint16_t) {}
}  // namespace pc
