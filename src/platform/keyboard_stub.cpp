// Placeholder definitions until this module is written.
#include "platform/keyboard.h"

namespace pc {
uint16_t int16_read_key() { return {}; }
bool int16_peek_key(uint16_t*) { return {}; }
void bios_flush_keys() {}
uint16_t bios_get_shift_state() { return {}; }
void bios_set_shift_state(uint16_t) {}
}  // namespace pc
