// A clock that moves only when told to: the headless front end's date and time.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace pc {

class VirtualClock {
 public:
  void set(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
           uint8_t second) {
    days_ = DaysFromCivil(year, month, day);
    hundredths_ = ((hour * 60u + minute) * 60u + second) * 100u;
  }

  // Moves on by `hundredths`, across midnight into the next days.
  void advance(uint32_t hundredths) {
    hundredths_ += hundredths;
    days_ += hundredths_ / kDay;
    hundredths_ %= kDay;
  }

  void get(DosDate* d, DosTime* t) const {
    if (d) {
      int y;
      unsigned m, day;
      CivilFromDays(days_, &y, &m, &day);
      d->year = uint16_t(y);
      d->month = uint8_t(m);
      d->day = uint8_t(day);
      d->weekday = uint8_t((days_ % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    }
    if (t) {
      t->hour = uint8_t(hundredths_ / 360000u);
      t->minute = uint8_t(hundredths_ / 6000u % 60u);
      t->second = uint8_t(hundredths_ / 100u % 60u);
      t->hundredths = uint8_t(hundredths_ % 100u);
    }
  }

 private:
  static constexpr uint32_t kDay = 24u * 3600u * 100u;

  // Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
  static int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
  }
  static void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = int(int64_t(yoe) + era * 400 + (*m <= 2));
  }

  int64_t days_ = 0;
  uint32_t hundredths_ = 0;
};

}  // namespace pc
