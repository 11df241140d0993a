// Placeholder definitions until this module is written.
#include "platform/clock.h"

namespace pc {
void int21_get_date(DosDate*) {}
void int21_get_time(DosTime*) {}
void idle_wait(uint16_t) {}
}  // namespace pc
