// The main loop's table of commands: which feature each command runs.
#pragma once
#include <cstdint>

struct CommandRow {
  uint16_t command;
  bool (*run)();  // true when the file screen must be rebuilt
};

// The row of `command`, or null for a command that runs nothing.
const CommandRow* find_command(uint16_t command);
