// The virtual clock of the headless front end: dates across midnight, month
// and year ends, leap days and weekdays.
#include <gtest/gtest.h>

#include "platform/virtual_clock.h"

namespace pc {
namespace {

// Each row sets the clock, advances it once and checks the whole date and time. 8640000 hundredths
// are exactly one day, so those rows must move the date and leave 12:00:00 alone. Weekdays count
// from Sunday as 0.
TEST(VirtualClock, AdvancesAcrossMidnightIntoTheRightDay) {
  struct Row {
    uint16_t y;
    uint8_t m, d, h, mi, s;
    uint32_t advance;  // hundredths
    uint16_t want_y;
    uint8_t want_m, want_d, want_weekday, want_h, want_mi, want_s, want_hs;
  };
  // In the last row 12345 hundredths are 2 minutes 3.45 seconds, so 10:20:30 becomes 10:22:33 and
  // 45 hundredths on the same day.
  const Row rows[] = {
      {2026, 12, 31, 23, 59, 59, 100, 2027, 1, 1, 5, 0, 0, 0, 0},
      {2024, 2, 28, 23, 59, 59, 150, 2024, 2, 29, 4, 0, 0, 0, 50},
      {2023, 2, 28, 23, 59, 59, 100, 2023, 3, 1, 3, 0, 0, 0, 0},
      {2100, 2, 28, 12, 0, 0, 8640000, 2100, 3, 1, 1, 12, 0, 0, 0},  // no leap day in 2100
      {2000, 2, 28, 12, 0, 0, 8640000, 2000, 2, 29, 2, 12, 0, 0, 0},
      {1980, 1, 1, 0, 0, 0, 0, 1980, 1, 1, 2, 0, 0, 0, 0},
      {2026, 6, 15, 10, 20, 30, 12345, 2026, 6, 15, 1, 10, 22, 33, 45},
  };
  for (const Row& r : rows) {
    VirtualClock c;
    c.set(r.y, r.m, r.d, r.h, r.mi, r.s);
    c.advance(r.advance);
    DosDate d;
    DosTime t;
    c.get(&d, &t);
    // Names the row's start date in every failure below, which would otherwise show bare numbers.
    SCOPED_TRACE(testing::Message() << r.y << "-" << int(r.m) << "-" << int(r.d));
    EXPECT_EQ(d.year, r.want_y);
    EXPECT_EQ(d.month, r.want_m);
    EXPECT_EQ(d.day, r.want_d);
    EXPECT_EQ(d.weekday, r.want_weekday);
    EXPECT_EQ(t.hour, r.want_h);
    EXPECT_EQ(t.minute, r.want_mi);
    EXPECT_EQ(t.second, r.want_s);
    EXPECT_EQ(t.hundredths, r.want_hs);
  }
}

}  // namespace
}  // namespace pc
