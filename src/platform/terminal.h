// The terminal front end: ncursesw on the controlling terminal, raw input
// through the key decoder, the terminal restored on every way out.
#pragma once

namespace pc::terminal {

// Takes the terminal; false (with a message on stderr) when there is none.
bool install();

}  // namespace pc::terminal
