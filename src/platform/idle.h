// DOS idle (interrupt 28h): the program calls it from every loop that waits for
// a key or a click and found none, so the front end can present the screen and
// sleep on terminal input instead of spinning. Checks inside work (the print
// engine's Esc check) never call it.
#pragma once

namespace pc {

void int28_idle();

}  // namespace pc
