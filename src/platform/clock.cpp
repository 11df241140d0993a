// The DOS clock and the idle wait, from the front end.
#include "platform/clock.h"

#include "platform/frontend.h"

namespace pc {

void int21_get_date(DosDate* d) { frontend::hooks().now(d, nullptr); }
void int21_get_time(DosTime* t) { frontend::hooks().now(nullptr, t); }
void idle_wait(uint16_t hundredths) { frontend::hooks().pause(hundredths); }

}  // namespace pc
