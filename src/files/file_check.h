// Telling files from directories under the cursor, and the information line.
#pragma once

constexpr unsigned char kEntryDirectory = 0, kEntryFile = 1, kEntryNotFound = 2;

extern unsigned char info_line_on;

void query_entry_kind();
void DrawInfoLine();
void ShowNotTextFile();
