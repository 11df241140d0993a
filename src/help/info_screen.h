// The information screen (F9): mouse, DOS version, display and the settings directory.
#pragma once
#include <cstdint>

// The name of an adapter code, "UNKNOWN" for a code not in the table.
const char* adapter_name(uint8_t code);
void show_info_screen();
