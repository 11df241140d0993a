// The directory list: scanning the current directory (directories first),
// sorting, file stamps, the today test and free space.
#pragma once
#include <cstdint>

constexpr int kEntrySize = 12;          // bytes per DirectoryEntry
constexpr int kDirectoryListSize = 12800;  // bytes, room for 1,066 entries
constexpr int kMaxEntries = kDirectoryListSize / kEntrySize;

extern char DirectoryList[kDirectoryListSize];
extern uint16_t entry_count;
extern uint16_t first_file;
extern uint16_t pass_count;
extern uint8_t sort_label_quiet;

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
