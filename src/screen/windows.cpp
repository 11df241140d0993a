// Placeholder definitions until this module is written.
#include "screen/windows.h"

uint8_t bar_row{};
uint8_t item_index{};
uint8_t pick_side{};
uint8_t pick_none{};
bool open_window() { return {}; }
void close_window() {}
void draw_frame() {}
void paint_bar(uint8_t, uint8_t) {}
void pick_item() {}
int window_depth() { return {}; }
