// The headless front end: no terminal; a script of keys, mouse events, clock
// settings and screen captures drives the program, and the screens, tones and
// exit come back to the test through a file descriptor. Scenario tests run the
// program in a child process so that its globals start fresh each time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc::headless {

struct Event {
  enum Kind : uint8_t {
    kKey,
    kMouseMove,
    kMousePress,
    kMouseRelease,
    kSetClock,
    kCapture,
    kAction,
    kPaste,      // `text` pasted (between the terminal's paste marks)
    kScreenSize  // the terminal is now `row` rows by `col` columns
  };
  Kind kind;
  uint16_t key = 0;          // kKey
  uint8_t row = 0, col = 0;  // mouse events: the text cell
  uint8_t buttons = 0;       // kMousePress: raw bits (1 left, 2 right, 4 middle)
  bool eager = false;        // delivered at any poll, not only when the program idles
  uint16_t year = 0;         // kSetClock
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::function<void()> action;  // kAction: run in the program's process (a file vanishes)
  std::string text;              // kPaste: the bytes the terminal sends (UTF-8)
};

struct Config {
  std::string drive_c = "/";                         // host directory of C:
  std::string start_dir = "/";                       // host working directory at start
  std::vector<std::pair<char, std::string>> drives;  // further drive letters
  std::vector<std::string> env;                      // the environment block, "NAME=value"
  bool monochrome = false;
  bool mouse = true;
  uint16_t year = 2026;
  uint8_t month = 12, day = 31, hour = 12, minute = 0, second = 0;
  std::vector<Event> events;
  // Run in the program's process at every idle, before the script moves on: a
  // probe of the program's state. It may call fail().
  std::function<void()> on_idle;
  // Asked, in the program's process, before each input event goes to the
  // devices; false drops the event and the script moves on to the next.
  std::function<bool(const Event&)> filter;
  // A user does not wait for ever: after this many polls with no idle or pause
  // in between, the next event goes at a poll as if it were eager (a button
  // released while the program keeps polling it). 0: never.
  uint32_t poll_patience = 0;
};

// A screen size below 80 x 25 stands for a terminal too small to show the
// screen: input is then handled as the terminal front end handles it (dropped,
// but for a Quit key, which ends the program in order at its next idle).
//
// Delivery: one input event (key, mouse) each time the program idles (int28_idle,
// or int16_read_key with an empty buffer) or pauses (idle_wait); clock settings
// and captures go on the way to it. A capture is taken only when the program
// idles, not in a pause, so it shows the screen the user would answer. Eager
// events go at any poll too (int16_peek_key, int33_get_state). The virtual clock
// moves by each pause's length and by a hundredth per idle. When the program
// idles and the script is used up, the final screen and 'D' are written and the
// process ends with code 0.
//
// Record layout written to the result descriptor, in order of events:
//   'S' + 4000 bytes (cells) + row + col + visible   a screen (capture or final)
//   'N' + divisor (2 bytes LE) + hundredths (2 bytes LE)   a speaker note
//   'X' + exit code                                   int21_exit was called
//   'D'                                               the script ran dry
//   'I' + count (4 bytes LE)                          input events delivered so far
//   'F' + length (2 bytes LE) + text                  fail() was called
void install(const Config& config, int result_fd);

// For a probe: writes the screen and the failure, and ends the process with code 4.
[[noreturn]] void fail(const std::string& why);

}  // namespace pc::headless
