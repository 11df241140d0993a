// Placeholder definitions until this module is written.
#include "files/directory.h"

char DirectoryList[kDirectoryListSize]{};
uint16_t entry_count{};
uint16_t first_file{};
uint16_t pass_count{};
uint8_t sort_label_quiet{};
DateFieldsRec DateFields{};
TimeFieldsRec TimeFields{};
FileStampRec FileStamp{};
uint32_t free_bytes{};
void ScanDirectory() {}
void SortEntries(uint16_t, uint16_t) {}
void CycleSortMode() {}
void InitSortLabel() {}
void ReadFileStamp(uint16_t) {}
void DecodeStampTime() {}
bool IsDatedToday() { return {}; }
void ReadFreeSpace(uint8_t) {}
void ReadClockDate() {}
