// The main loop's table of commands: which feature each command runs. The
// file list's key handler returns a command to the main loop, which looks it
// up here.
#include "start/commands.h"

#include "start/main_loop.h"
#include "state/program_state.h"

namespace {

constexpr uint8_t kEsc = 0x1B, kEnter = 0x0D;

// A feature that leaves the file screen as it is.
template <void (*Feature)()>
bool Run() {
  Feature();
  return false;
}

// The command characters of the file list: the menus of the menu bar.
constexpr CommandRow kCommands[] = {
    {'V', [] { return run_menu_chain(kMenuView); }},
    {kEnter, open_entry},
    {'P', [] { return run_menu_chain(kMenuPrint); }},
    {'R', Run<redirect_command>},
    {'F', [] { return run_menu_chain(kMenuFile); }},
    {'X', [] { return run_menu_chain(kMenuDrive); }},
    {'D', [] { return run_menu_chain(kMenuDir); }},
    {'S', [] { return run_menu_chain(kMenuSet); }},
    {'H', [] { return run_menu_chain(kMenuHelp); }},
    {kEsc, [] { return run_menu_chain(kMenuQuit); }},
};

}  // namespace

const CommandRow* find_command(uint16_t command) {
  for (const CommandRow& row : kCommands)
    if (row.command == command) return &row;
  return nullptr;
}
