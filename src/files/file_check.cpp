// Placeholder definitions until this module is written.
#include "files/file_check.h"

unsigned char info_line_on{};
void query_entry_kind() {}
void DrawInfoLine() {}
void ShowNotTextFile() {}
