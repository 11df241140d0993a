// Drives and directories: the X Drive and Dir menus, change, make and remove
// directories, rename and delete under the cursor.
#pragma once
#include <cstdint>

extern uint8_t current_drive;
extern uint8_t drive_count;
extern uint8_t drive_count_high;  // drive_count - 16, not below 0

void DriveMenu();
void DirMenu();
void ChangeDirectory();
void EnterListedDirectory();
void MakeDirectory();
void RenameEntry();
void DeleteUnderCursor();
