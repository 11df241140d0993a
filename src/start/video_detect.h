// The display adapter found at start-up and the information screen (F9).
#pragma once
#include <cstdint>

// Adapter codes and the names the information screen gives them.
constexpr uint8_t kAdapterVga = 0x88, kAdapterMcga = 0x87, kAdapterEga = 0x86, kAdapterCga = 0x85,
                  kAdapterInColor = 0x84, kAdapterHgcPlus = 0x83, kAdapterHgc = 0x82,
                  kAdapterMda = 0x81, kAdapterUnknown = 0;

extern uint8_t video_adapter;
extern uint8_t dos_major, dos_minor;

// Takes the adapter from the platform (there are no adapter ports to probe here)
// and reads the DOS version.
void detect_adapter();
// The name of an adapter code, "UNKNOWN" for a code not in the table.
const char* adapter_name(uint8_t code);
void show_info_screen();
