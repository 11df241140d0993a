// The speaker gate: the front end rings or records the note.
#include "platform/speaker.h"

#include "platform/frontend.h"

namespace pc {

void speaker_on(uint16_t divisor) { frontend::hooks().speaker(true, divisor); }
void speaker_off() { frontend::hooks().speaker(false, 0); }

}  // namespace pc
