// The directory list: scanning the current directory (directories first),
// sorting, the today test and free space.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kEntrySize = 12;             // bytes per DirectoryEntry
constexpr int kDirectoryListSize = 12800;  // bytes of the DOS-sized list (1,066 entries)

// The host's directories are bigger than a DOS disk's: the list grows with the
// directory, 12 bytes an entry, and never holds less room than the DOS-sized
// list. Counts are 32-bit so every entry of any directory is listed.
extern char* DirectoryList;
extern uint32_t entry_count;
extern uint32_t first_file;
extern uint32_t pass_count;
extern uint8_t sort_label_quiet;
// Entries the list has room for now (at least kDirectoryListSize / kEntrySize).
uint32_t directory_capacity();

extern uint32_t free_bytes;

inline char* directory_entry(uint32_t index) { return DirectoryList + size_t(index) * kEntrySize; }

void ScanDirectory();
void SortEntries(uint32_t first, uint32_t count);
void CycleSortMode();
void InitSortLabel();
bool IsDatedToday();
void ReadFreeSpace(uint8_t drive);

// The label of a sort mode as the sort-label box shows it.
const char* sort_label_text(uint8_t mode);

// Eight cells for a byte count, as the free-space field and the information
// line show it: below 100,000,000 the count div 10,000 in four cells (leading
// zeros blank) and the count mod 10,000 in four digits; from there on a short
// readable form such as " 95.3 MB" or "> 4.0 GB" (`capped`: the count is the
// most the drive query can report).
void format_byte_cells(uint64_t bytes, bool capped, char out[8]);
