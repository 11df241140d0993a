// The DOS environment block's source: the host's environment, or the entries a
// front end sets (the headless one passes its test's).
#pragma once
#include <string>
#include <vector>

namespace pc::process {

// Replaces the block by these "NAME=value" entries.
void set_environment(const std::vector<std::string>& entries);

// One entry as DOS sees it: UTF-8 text that code page 437 can show becomes
// those bytes; anything else is kept byte for byte.
std::string to_dos_text(const std::string& host_text);

}  // namespace pc::process
