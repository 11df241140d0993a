// DOS idle (interrupt 28h): the program calls it from every loop that waits for
// a key or a click and found none, so the front end can present the screen and
// sleep on terminal input instead of spinning. Checks inside work (the print
// engine's Esc check) never call it.
#pragma once

namespace pc {

void int28_idle();

// Long work between two of its pieces (a block of a file copy): the front end
// may present the screen, when it has not for a while, and takes the input
// that is waiting into the keyboard buffer and the mouse. Never waits.
void work_poll();

}  // namespace pc
