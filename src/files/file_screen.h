// The file list frame (path line, menu bar, free space, status line) and its
// key handler, which returns one command to the main loop.
#pragma once
#include <cstdint>

void RedrawStatus();
void DrawPathLine();
void DrawFreeSpace();
void DrawMenuBar();
// Returns the command character ('V', 'P', 'R', 'F', 'X', 'D', 'S', 'H', Esc
// or Enter) or 0 when it set print_now or refresh_request instead.
uint16_t FileListInput();
