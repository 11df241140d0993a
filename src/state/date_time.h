// The shared date and time records: filled from a file's DOS stamp or from the
// clock, and read by the file list, the information line and the page header.
#pragma once
#include <cstdint>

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

void ReadFileStamp(uint16_t handle);
// FileStamp and DateFields from a packed DOS time and date.
void SetFileStamp(uint16_t time, uint16_t date);
void DecodeStampTime();
// Fills DateFields and TimeFields from the DOS clock.
void ReadClockDate();
