// Start-up, the main command loop with its chain of pull-down menus, the print
// wrapper, the Quit menu and the orderly exit.
#pragma once
#include "state/program_state.h"

[[noreturn]] void startup();
[[noreturn]] void refresh_file_screen();
[[noreturn]] void main_loop();
void run_print_job();
void quit_menu();
[[noreturn]] void shutdown();
void return_to_start_dir();
void show_title_screen();
