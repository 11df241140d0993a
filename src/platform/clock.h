// The DOS clock (interrupt 21h functions 2Ah and 2Ch) and the idle wait that
// every pause of the program sleeps in.
#pragma once
#include <cstdint>

namespace pc {

struct DosDate {
  uint16_t year;
  uint8_t month, day, weekday;  // weekday 0 = Sunday
};
struct DosTime {
  uint8_t hour, minute, second, hundredths;
};

void int21_get_date(DosDate* d);  // AH=2Ah
void int21_get_time(DosTime* t);  // AH=2Ch

// Sleeps about `hundredths` / 100 s without spinning; terminal input that
// arrives meanwhile goes into the keyboard buffer. The headless front end
// advances its clock instead.
void idle_wait(uint16_t hundredths);

}  // namespace pc
