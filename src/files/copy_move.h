// Copy, move and delete of the marked files: the File menu and its operations.
#pragma once
#include <cstdint>

extern uint8_t file_op_copy_or_move;  // non-zero: the File menu chose copy ('C') or move ('M')
extern uint8_t file_op_delete_all;    // non-zero: the File menu chose delete all marked
extern uint8_t short_write;           // a file of the last copy or move did not fit on the disk

// The destination directory: the typed text with a leading backslash (unless it
// names a drive) and a trailing one; each file's name goes after it, at
// dest_path + dest_name_at.
extern char dest_path[96];
extern uint8_t dest_name_at;
extern uint8_t dest_drive;  // 0 = A:
extern uint8_t dest_has_drive;
extern uint16_t deleted_count;

// Bytes moved by one read and one write of the copy loop.
constexpr uint32_t kTransferSize = 256u * 1024;

void FileMenu();
// The destination prompt; it runs the copy or move when the user names a
// destination. CopyMarked called on its own asks for the destination first.
void AskDestination();
void CopyMarked();
void DeleteMarked();
void ShowDiskFull();

// Builds dest_path, dest_drive and dest_has_drive from the typed destination.
void PrepareDestination(const char* typed);
// Whether dest_path names the current directory of the current drive, compared
// letter by letter without regard to case; `cwd` as DOS gives it (no drive, no
// leading backslash). When the test applies, dest_path takes the compared form
// (no drive letter, a leading backslash).
bool SameDirectoryAsCurrent(const char* cwd);
