// The terminal front end: ncursesw on the controlling terminal, raw input
// through the key decoder, the terminal restored on every way out.
#pragma once
#include <string>

namespace pc::terminal {

// Takes the terminal; false (with a message on stderr) when there is none. The
// program starts in `start_dir` (a host path), the working directory when empty.
bool install(const std::string& start_dir = "");

}  // namespace pc::terminal
