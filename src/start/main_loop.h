// Start-up, the main command loop with its chain of pull-down menus, the print
// wrapper, the Quit menu and the orderly exit.
#pragma once
#include "state/program_state.h"

[[noreturn]] void startup();
[[noreturn]] void refresh_file_screen();
[[noreturn]] void main_loop();
void run_print_job();
// Opens menu m and follows the user along the menu bar; true when the screen
// must be rebuilt.
bool run_menu_chain(uint8_t m);
// Enter on the file list: the information line, then the View menu for a file
// and the Dir menu for anything else; true when the screen must be rebuilt.
bool open_entry();
// Redirect to a file: only a file under the cursor can be printed into one.
void redirect_command();
void quit_menu();
[[noreturn]] void shutdown();
void return_to_start_dir();
void show_title_screen();
