// The display adapter found at start-up and the information screen (F9).
#pragma once
#include <cstdint>

extern uint8_t video_adapter;
extern uint8_t dos_major, dos_minor;

void detect_adapter();
void show_info_screen();
