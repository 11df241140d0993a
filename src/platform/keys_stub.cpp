// Placeholder definitions until this module is written.
#include "platform/keys.h"

namespace pc {
uint8_t scan_code_of(char) { return {}; }
uint16_t key_of_char(char) { return {}; }
uint16_t alt_key(char) { return {}; }
uint16_t ctrl_key(char) { return {}; }
}  // namespace pc
