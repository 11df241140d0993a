// DOS idle: the front end presents and sleeps on input.
#include "platform/idle.h"

#include "platform/frontend.h"

namespace pc {

void int28_idle() { frontend::hooks().idle(); }

void work_poll() { frontend::hooks().poll(); }

}  // namespace pc
