// The file list frame (path line, menu bar, free space, status line) and its
// key handler, which returns one command to the main loop.
#pragma once
#include <cstdint>

void RedrawStatus();
void DrawPathLine();
void DrawFreeSpace();
// The header box of rows 2-4 with the menu bar and the margins, and the tee at (0, 38).
void DrawMenuBar();
// Returns the command character ('V', 'P', 'R', 'F', 'X', 'D', 'S', 'H', Esc
// or Enter) or 0 when it set print_now or refresh_request instead. Other
// keys that end the loop return their character (letters as capitals), or 0
// when they have none.
uint16_t FileListInput();
