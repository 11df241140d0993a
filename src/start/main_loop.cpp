// Placeholder definitions until this module is written.
#include "start/main_loop.h"

uint16_t psp_segment{};
uint16_t env_segment{};
uint8_t startup_drive{};
char start_dir[64]{};
Today today{};
uint16_t saved_kbd_flags{};
uint8_t menu_choice{};
uint8_t last_command{};
uint8_t rescan_request{};
uint8_t refresh_request{};
uint8_t print_now{};
uint8_t page_range_print{};
uint8_t scan_error{};
uint8_t dir_changed{};
uint8_t drive_changed{};
uint8_t entry_kind{};
uint8_t quit_answer{};
uint16_t printer_handle{};
uint8_t printer_error{};
uint8_t settings_save_failed{};
uint8_t return_failed{};
[[noreturn]] void startup() { for (;;) {} }
[[noreturn]] void refresh_file_screen() { for (;;) {} }
[[noreturn]] void main_loop() { for (;;) {} }
void run_print_job() {}
void quit_menu() {}
[[noreturn]] void shutdown() { for (;;) {} }
void return_to_start_dir() {}
void show_title_screen() {}
