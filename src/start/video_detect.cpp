// Placeholder definitions until this module is written.
#include "start/video_detect.h"

uint8_t video_adapter{};
uint8_t dos_major, dos_minor;
void detect_adapter() {}
void show_info_screen() {}
