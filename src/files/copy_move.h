// Copy, move and delete of the marked files: the File menu and its operations.
#pragma once
#include <cstdint>

extern uint8_t file_op_copy_or_move;  // non-zero: the File menu chose copy ('C') or move ('M')
extern uint8_t file_op_delete_all;    // non-zero: the File menu chose delete all marked
extern uint8_t short_write;           // the disk ran full during the copy

void FileMenu();
void AskDestination();
void CopyMarked();
void DeleteMarked();
void ShowDiskFull();
