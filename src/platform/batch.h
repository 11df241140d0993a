// The batch front end: no terminal at all, for printing from the shell. The
// screen is memory nobody sees, no key ever arrives, and whatever waits for an
// answer gets Esc, the answer that cancels.
#pragma once
#include <string>

namespace pc::batch {

// Installs the front end; the DOS drives are set up as on the terminal
// (C: the host root, QUILDRIVES), starting in `start_dir` (the working directory when empty).
void install(const std::string& start_dir);

// "quillmate: " and the line on standard error.
void report(const std::string& line);
// Text on standard output (the counts of a batch run).
void write_output(const std::string& text);

}  // namespace pc::batch
