// The shared date and time records and their filling from a file's stamp or
// from the clock.
#include "state/date_time.h"

#include "platform/clock.h"
#include "platform/dos.h"

// Splits a packed DOS stamp or the clock's reading into shared records, each fill overwriting the
// last. DecodeStampTime works from the raw time that SetFileStamp stored, so it must run after it.
DateFieldsRec DateFields{};
TimeFieldsRec TimeFields{};
FileStampRec FileStamp{};

void ReadFileStamp(uint16_t handle) {
  uint16_t time = 0, date = 0;
  // On failure a zero stamp is stored, which reads as day 0, month 0, 1980.
  if (!pc::int21_get_file_time(handle, &time, &date)) time = date = 0;
  SetFileStamp(time, date);
}

// The weekday keeps its old value. A date of 0x5A21 gives year 1980 + 45 = 2025, month 1, day 1.
void SetFileStamp(uint16_t time, uint16_t date) {
  FileStamp.raw_time = time;
  FileStamp.raw_date = date;
  DateFields.day = uint8_t(date & 0x1F);
  DateFields.month = uint8_t(date >> 5 & 0x0F);
  DateFields.year = uint16_t(1980 + (date >> 9));
}

void DecodeStampTime() {
  TimeFields.hour = uint8_t(FileStamp.raw_time >> 11);
  TimeFields.minute = uint8_t(FileStamp.raw_time >> 5 & 0x3F);
}

void ReadClockDate() {
  pc::DosDate d;
  pc::DosTime t;
  pc::int21_get_date(&d);
  pc::int21_get_time(&t);
  DateFields.year = d.year;
  DateFields.month = d.month;
  DateFields.day = d.day;
  DateFields.weekday = d.weekday;
  TimeFields.hour = t.hour;
  TimeFields.minute = t.minute;
  TimeFields.second = t.second;
  TimeFields.hundredths = t.hundredths;
}
