// Placeholder definitions until this module is written.
#include "files/file_screen.h"

void RedrawStatus() {}
void DrawPathLine() {}
void DrawFreeSpace() {}
void DrawMenuBar() {}
uint16_t FileListInput() { return {}; }
