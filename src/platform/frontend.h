// The seam between the PC's devices and the front end that presents them: the
// front end installs these hooks, the devices call them when the program waits,
// polls, pauses, sounds a note or ends.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace pc::frontend {

struct Hooks {
  // INT 28h: present the screen if it changed, then wait a little for input.
  void (*idle)();
  // int16_read_key found the buffer empty: present, then block until input may
  // have arrived (returning early is fine; the caller loops).
  void (*wait_for_key)();
  // A poll of the keyboard or the mouse: must be cheap, may take pending input.
  void (*poll)();
  // A pause of about `hundredths` / 100 s; input that arrives goes to the devices.
  void (*pause)(uint16_t hundredths);
  // The local date and time.
  void (*now)(DosDate* date, DosTime* time);
  // The speaker gate opened with `divisor` (on) or closed (off).
  void (*speaker)(bool on, uint16_t divisor);
  // The process ends with `code`; must not return.
  void (*exit)(uint8_t code);
};

// Installs the hooks of a front end; before any, a front end without devices
// (no input, real clock, silent speaker) is in place.
void install(const Hooks& hooks);
const Hooks& hooks();

// The program's orderly end (as its Quit menu's Yes ends it), set by the program
// at start. A front end runs it when the user asks to quit while the screen
// cannot be shown, at a point where the program waits for input.
void set_orderly_quit(void (*quit)());
// Runs it; false when the program set none.
bool orderly_quit();

// A device keeps the program waiting: a printer that takes no more for now, a
// printer command still at work on its job. The front end shows the screen,
// then sleeps until `fd` is ready for `events` (poll events; fd -1: nothing to
// watch), input comes, a signal is to be acted on, or `timeout_ms` passes.
// True when input came: a key or a click now waits for the program.
using DeviceWait = bool (*)(int fd, short events, int timeout_ms);
void install_device_wait(DeviceWait wait);
bool wait_device(int fd, short events, int timeout_ms);

// The host's local date and time, as DOS reports them.
void host_local_time(DosDate* date, DosTime* time);

}  // namespace pc::frontend
