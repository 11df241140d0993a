// Placeholder definitions until this module is written.
#include "platform/idle.h"

namespace pc {
void int28_idle() {}
}  // namespace pc
