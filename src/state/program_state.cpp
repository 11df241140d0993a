// The shared state's storage, with the values it has before start-up.
#include "state/program_state.h"

#include "platform/dos.h"

// Holds the shared state, zero before start-up except for the start-up drive and the printer
// handle, which begins as the standard printer.
uint16_t psp_segment = 0;
uint16_t env_segment = 0;
uint8_t startup_drive = 2;
char start_dir[64] = {};
Today today{};
uint16_t saved_kbd_flags = 0;
uint8_t menu_choice = 0;
uint8_t last_command = 0;
uint8_t rescan_request = 0;
uint8_t refresh_request = 0;
uint8_t print_now = 0;
uint8_t page_range_print = 0;
uint8_t scan_error = 0;
uint8_t dir_changed = 0;
uint8_t drive_changed = 0;
uint8_t entry_kind = 0;
uint8_t quit_answer = 0;
uint16_t printer_handle = pc::kStdPrinterHandle;
uint8_t printer_error = 0;
uint8_t settings_save_failed = 0;
uint8_t return_failed = 0;
// Zero equals kAdapterUnknown until detect_adapter fills this and the DOS version.
uint8_t video_adapter{};
uint8_t dos_major, dos_minor;
char settings_path[kSettingsPathSize] = {};
// Receives a copy of settings_path when that names no host path.
char settings_host_path[kSettingsPathSize] = {};
