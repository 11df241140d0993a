// State that every screen and service of the program shares: the main loop's
// flags and menu numbers, the start-up facts (date, directory, display adapter,
// DOS version) and the path of the settings file. They read and set these;
// start-up owns their values.
#pragma once
#include <cstdint>

#include "platform/clock.h"

extern uint16_t psp_segment;
extern uint16_t env_segment;
extern uint8_t startup_drive;
extern char start_dir[64];
struct Today {
  pc::DosDate date;
  pc::DosTime time;
};
extern Today today;
extern uint16_t saved_kbd_flags;
extern uint8_t menu_choice;
extern uint8_t last_command;
extern uint8_t rescan_request;
extern uint8_t refresh_request;
extern uint8_t print_now;
extern uint8_t page_range_print;
extern uint8_t scan_error;
extern uint8_t dir_changed;
extern uint8_t drive_changed;
extern uint8_t entry_kind;
extern uint8_t quit_answer;
extern uint16_t printer_handle;
extern uint8_t printer_error;
extern uint8_t settings_save_failed;
extern uint8_t return_failed;  // return_to_start_dir() could not re-enter start_dir

// menu_choice values
constexpr uint8_t kMenuView = 1, kMenuPrint = 2, kMenuFile = 3, kMenuGap = 4, kMenuDrive = 5,
                  kMenuDir = 6, kMenuSet = 7, kMenuHelp = 8, kMenuQuit = 9, kMenuViewFile = 10;

// Adapter codes and the names the information screen gives them.
constexpr uint8_t kAdapterVga = 0x88, kAdapterMcga = 0x87, kAdapterEga = 0x86, kAdapterCga = 0x85,
                  kAdapterInColor = 0x84, kAdapterHgcPlus = 0x83, kAdapterHgc = 0x82,
                  kAdapterMda = 0x81, kAdapterUnknown = 0;

extern uint8_t video_adapter;
extern uint8_t dos_major, dos_minor;

// The settings file: its DOS path, up to the host's path limit (PATH_MAX, its
// NUL included), and the host path it stands for, in DOS text, for messages.
constexpr unsigned kSettingsPathSize = 4096;
extern char settings_path[kSettingsPathSize];
extern char settings_host_path[kSettingsPathSize];
