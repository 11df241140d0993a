// The file list frame (path line, menu bar, free space, status line) and its
// key handler, which returns one command to the main loop.
#pragma once
#include <cstdint>

void RedrawStatus();
void DrawPathLine();
void DrawFreeSpace();
// The header box of rows 2-4 with the menu bar and the margins, and the tee at (0, 38).
void DrawMenuBar();
// Returns a command (state/commands.h): a command character ('V', 'P', 'R', 'F',
// 'X', 'D', 'S', 'H', Esc, Enter or Ctrl-P) once it has left the list, or 0
// when it set refresh_request instead; other keys that end the loop return
// their character (letters as capitals), or 0 when they have none. A feature
// command it returns before leaving: the main loop runs the feature, then calls
// FileListInput again (the loop goes on) or LeaveFileList.
uint16_t FileListInput();
// Ends the input loop: the pointer's place is kept for the main loop to put
// back at its next cycle.
void LeaveFileList();
