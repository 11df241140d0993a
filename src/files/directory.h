// The directory list: scanning the current directory (directories first),
// sorting, file stamps, the today test and free space.
#pragma once
#include <cstdint>

constexpr int kEntrySize = 12;             // bytes per DirectoryEntry
constexpr int kDirectoryListSize = 12800;  // bytes of the DOS-sized list (1,066 entries)
// The host's directories are bigger than a DOS disk's: the list holds this many
// entries; a larger directory keeps the first ones and the user is told.
constexpr int kMaxEntries = 65000;

extern char DirectoryList[kMaxEntries * kEntrySize];
extern uint16_t entry_count;
extern uint16_t first_file;
extern uint16_t pass_count;
extern uint8_t sort_label_quiet;

// Set by a scan that found more entries than the list holds; entries_found is
// then how many the directory offered. The file list tells the user once.
extern uint8_t list_truncated;
extern uint32_t entries_found;

struct DateFieldsRec {
  uint16_t year;
  uint8_t month, day, weekday;
};
struct TimeFieldsRec {
  uint8_t hour, minute, second, hundredths;
};
struct FileStampRec {
  uint16_t raw_time, raw_date;
};
extern DateFieldsRec DateFields;
extern TimeFieldsRec TimeFields;
extern FileStampRec FileStamp;
extern uint32_t free_bytes;

inline char* directory_entry(int index) { return DirectoryList + index * kEntrySize; }

void ScanDirectory();
void SortEntries(uint16_t first, uint16_t count);
void CycleSortMode();
void InitSortLabel();
void ReadFileStamp(uint16_t handle);
void DecodeStampTime();
bool IsDatedToday();
void ReadFreeSpace(uint8_t drive);
// Fills DateFields and TimeFields from the DOS clock.
void ReadClockDate();

// The label of a sort mode as the sort-label box shows it.
const char* sort_label_text(uint8_t mode);
// Shows the message about a directory larger than the list, waits for a key or
// a click, and clears list_truncated.
void ShowListTruncated();

// Eight cells for a byte count, as the free-space field and the information
// line show it: below 100,000,000 the count div 10,000 in four cells (leading
// zeros blank) and the count mod 10,000 in four digits; from there on a short
// readable form such as " 95.3 MB" or "> 4.0 GB" (`capped`: the count is the
// most the drive query can report).
void format_byte_cells(uint64_t bytes, bool capped, char out[8]);
