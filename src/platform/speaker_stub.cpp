// Placeholder definitions until this module is written.
#include "platform/speaker.h"

namespace pc {
void speaker_on(uint16_t) {}
void speaker_off() {}
}  // namespace pc
