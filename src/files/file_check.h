// Telling files from directories under the cursor, and the information line.
#pragma once
#include <cstdint>

constexpr unsigned char kEntryDirectory = 0, kEntryFile = 1, kEntryNotFound = 2;

extern unsigned char info_line_on;
// Size in bytes of the file last shown on the information line (capped at FFFFFFFFh).
extern uint32_t info_size;

void query_entry_kind();
// Row 1 for the entry under the cursor; cur_attr is the colour of the
// "Not a Valid Text File!" line.
void DrawInfoLine();
void ShowNotTextFile();

// The date of DateFields and the time of TimeFields as the screen shows them:
// "Jan. 25 1992 " and " 10:07 AM" (13 and 9 characters), "BOGUS DATE!" for a
// month outside 1-12. NUL-ended; out has room for 24 bytes.
void format_screen_date_time(char* out);
