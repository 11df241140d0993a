// The installed front end, and the one in place before any: no input devices,
// the host clock, a silent speaker.
#include "platform/frontend.h"

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace pc::frontend {
namespace {

void SleepMs(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

void NullIdle() { SleepMs(1); }

// Without a front end no key can ever arrive: waiting would hang for good.
void NullWaitForKey() {
  std::fputs("quillmate: waiting for a key, but there is no keyboard\n", stderr);
  std::abort();
}

void NullPoll() {}
void NullPause(uint16_t hundredths) { SleepMs(long(hundredths) * 10); }
void NullSpeaker(bool, uint16_t) {}
void NullExit(uint8_t code) { std::exit(code); }

Hooks installed{NullIdle,        NullWaitForKey, NullPoll, NullPause,
                host_local_time, NullSpeaker,    NullExit};

void (*quit_handler)() = nullptr;

// Without a front end no input can come: the wait is for the device alone.
bool NullDeviceWait(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  if (fd >= 0) {
    poll(&p, 1, timeout_ms);
  } else if (timeout_ms > 0) {
    SleepMs(timeout_ms);
  }
  return false;
}
DeviceWait device_wait = NullDeviceWait;

}  // namespace

void install(const Hooks& hooks) { installed = hooks; }

void set_orderly_quit(void (*quit)()) { quit_handler = quit; }

bool orderly_quit() {
  if (!quit_handler) return false;
  quit_handler();
  return true;
}
const Hooks& hooks() { return installed; }

void install_device_wait(DeviceWait wait) { device_wait = wait ? wait : NullDeviceWait; }
bool wait_device(int fd, short events, int timeout_ms) {
  return device_wait(fd, events, timeout_ms);
}

void host_local_time(DosDate* date, DosTime* time) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  if (date) {
    date->year = uint16_t(local.tm_year + 1900);
    date->month = uint8_t(local.tm_mon + 1);
    date->day = uint8_t(local.tm_mday);
    date->weekday = uint8_t(local.tm_wday);
  }
  if (time) {
    time->hour = uint8_t(local.tm_hour);
    time->minute = uint8_t(local.tm_min);
    time->second = uint8_t(local.tm_sec);
    time->hundredths = uint8_t(ts.tv_nsec / 10000000L);
  }
}

}  // namespace pc::frontend
