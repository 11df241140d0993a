// Placeholder definitions until this module is written.
#include "files/drives.h"

uint8_t current_drive{};
uint8_t drive_count{};
uint8_t drive_count_high{};
void DriveMenu() {}
void DirMenu() {}
void ChangeDirectory() {}
void EnterListedDirectory() {}
void MakeDirectory() {}
void RenameEntry() {}
void DeleteUnderCursor() {}
