// The main loop's table of commands: which feature each command runs. The
// file list's key handler returns a command to the main loop, which looks it
// up here; a screen that stays open has one run with run_command.
#include "start/commands.h"

#include "files/drives.h"
#include "help/help.h"
#include "help/info_screen.h"
#include "print/print_commands.h"
#include "print/print_job.h"
#include "print/print_menu.h"
#include "settings/colours.h"
#include "settings/printer_codes.h"
#include "settings/settings_screen.h"
#include "start/main_loop.h"
#include "state/commands.h"
#include "state/program_state.h"

namespace {

constexpr uint8_t kEsc = 0x1B, kEnter = 0x0D;

// A feature that leaves the file screen as it is.
template <void (*Feature)()>
bool Run() {
  Feature();
  return false;
}

template <uint8_t Kind>
void KeyHelp() {
  help_kind = Kind;
  KeyHelpScreen();
}

// Ctrl-P: the file under the cursor, with the page range asked first.
void PrintRange() {
  print_now = 1;
  page_range_print = 1;
  run_print_job();
}

constexpr bool kListGoesOn = true;

constexpr CommandRow kCommands[] = {
    // The command characters of the file list: the menus of the menu bar, the
    // redirect and Ctrl-P.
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
    {kCommandPrintRange, Run<PrintRange>},
    // The features that run over the file list.
    {kCommandMarginsScreen, Run<MarginsScreen>},
    {kCommandPrinterTable, Run<PrinterTable>},
    {kCommandInfoScreen, Run<show_info_screen>},
    {kCommandMouseHelp, Run<KeyHelp<kHelpMouse>>},
    {kCommandAltKeyHelp, Run<KeyHelp<kHelpAltKeys>>, kListGoesOn},
    {kCommandCtrlKeyHelp, Run<KeyHelp<kHelpCtrlKeys>>},
    {kCommandColourScreen, Run<ColourScreen>},
    {kCommandPageCountPreview, Run<PageCountPreview>},
    {kCommandStartExitOptions, Run<StartExitOptions>},
    {kCommandCopies, Run<AskCopies>},
    // The features that run over the help screen and the settings screen.
    {kCommandMakeDirectory, Run<MakeDirectory>},
    {kCommandTogglePrinterPort, Run<TogglePrinterPort>},
};

}  // namespace

const CommandRow* find_command(uint16_t command) {
  for (const CommandRow& row : kCommands)
    if (row.command == command) return &row;
  return nullptr;
}

void run_command(uint16_t command) {
  if (const CommandRow* row = find_command(command)) row->run();
}
