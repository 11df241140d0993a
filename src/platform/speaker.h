// The speaker: interval timer channel 2 (ports 42h/43h) and the gate at port 61h.
#pragma once
#include <cstdint>

namespace pc {

// Starts a square wave of 1,193,180 / divisor Hz (a terminal bell per tone on a
// real terminal; the headless front end records the note).
void speaker_on(uint16_t divisor);
void speaker_off();

}  // namespace pc
