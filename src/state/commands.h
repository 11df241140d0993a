// The commands by which one feature has another run. The file list's key
// handler returns one to the main loop; a screen that stays open while another
// feature runs over it asks for one with run_command. The main loop's table
// (start/commands.cpp) says which feature runs each.
#pragma once
#include <cstdint>

// Below kFirstFeatureCommand a command is a command character of the file list
// ('V', 'P', 'R', 'F', 'X', 'D', 'S', 'H', Esc, Enter, Ctrl-P): the key handler
// has left the list when it returns one, and the main loop's cycle ends with it.
// From kFirstFeatureCommand on a command is a feature that runs over the file
// list in the middle of the handler's key: after it the handler's loop goes on,
// or the handler leaves the list, as the command's row in the table says.
constexpr uint16_t kCommandPrintRange = 0x10;  // Ctrl-P: the file under the cursor, a page range
constexpr uint16_t kFirstFeatureCommand = 0x100;
enum FeatureCommand : uint16_t {
  kCommandMarginsScreen = kFirstFeatureCommand,  // F2, or a click on the margins field
  kCommandPrinterTable,                          // F4
  kCommandInfoScreen,                            // F9
  kCommandMouseHelp,                             // F10
  kCommandAltKeyHelp,                            // Alt-A
  kCommandCtrlKeyHelp,                           // Ctrl-A
  kCommandColourScreen,                          // Alt-C
  kCommandPageCountPreview,                      // Alt-P
  kCommandStartExitOptions,                      // Alt-U
  kCommandCopies,                                // # on a marked file
  kCommandMakeDirectory,                         // F5 of the help screen
  kCommandTogglePrinterPort,                     // T of the settings screen
};

// Runs the feature of `command` at once, over the screen that asks for it.
void run_command(uint16_t command);
