// The main loop's table of commands: which feature each command runs.
#pragma once
#include <cstdint>

struct CommandRow {
  uint16_t command;
  bool (*run)();  // true when the file screen must be rebuilt
  // A feature command of the file list's key handler: its loop goes on after
  // the feature (otherwise the handler leaves the list and the cycle ends).
  bool list_goes_on = false;
};

// The row of `command`, or null for a command that runs nothing.
const CommandRow* find_command(uint16_t command);
