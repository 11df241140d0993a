// Placeholder definitions until this module is written.
#include "platform/dos.h"

namespace pc {
uint16_t int21_get_version() { return {}; }
const char* dos_environment_block(uint32_t*) { return {}; }
[[noreturn]] void int21_exit(uint8_t) { for (;;) {} }
}  // namespace pc
