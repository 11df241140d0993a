// Placeholder definitions until this module is written.
#include "files/copy_move.h"

uint8_t file_op_copy_or_move{};
uint8_t file_op_delete_all{};
uint8_t short_write{};
void FileMenu() {}
void AskDestination() {}
void CopyMarked() {}
void DeleteMarked() {}
void ShowDiskFull() {}
