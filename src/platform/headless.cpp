// The headless front end: a script of events instead of a terminal, records of
// screens, notes and the exit written to a descriptor for the test to read.
#include "platform/headless.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>

#include "platform/dos_host.h"
#include "platform/environment.h"
#include "platform/frontend.h"
#include "platform/keyboard_buffer.h"
#include "platform/keydecode.h"
#include "platform/mouse_driver.h"
#include "platform/video_state.h"
#include "platform/virtual_clock.h"

extern char** environ;

namespace pc::headless {
namespace {

constexpr uint16_t kIdleHundredths = 1;  // the clock moves a little per idle
constexpr int kDeviceGraceMs = 100;      // a device that moves takes bytes within this

struct Session {
  int fd = -1;
  std::vector<Event> events;
  size_t next = 0;
  uint32_t inputs = 0;  // input events taken from the script (delivered or dropped)
  std::function<void()> on_idle;
  std::function<bool(const Event&)> filter;
  uint32_t poll_patience = 0;
  uint32_t polls = 0;  // since the last idle or pause
  VirtualClock clock;
  bool note_on = false;
  uint16_t note_divisor = 0;
  uint32_t elapsed = 0;  // hundredths of virtual time since install
  uint32_t note_started = 0;
  bool too_small = false;
  bool quit_wanted = false;
};
Session s;

void WriteAll(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t w = write(s.fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) _exit(3);  // the test has gone; nothing to report to
    p += w;
    n -= size_t(w);
  }
}

// The cells that show characters code page 437 lacks, after their screen:
// 'U', a count, then per cell its index, character and mark.
void WriteScreenText() {
  std::vector<uint8_t> rec = {'U', 0, 0};
  uint16_t count = 0;
  for (int i = 0; i < kScreenCells; ++i) {
    CellText t;
    if (!video_text_at(i, &t)) continue;
    ++count;
    const uint32_t v[2] = {uint32_t(t.ch), uint32_t(t.mark)};
    rec.push_back(uint8_t(i));
    rec.push_back(uint8_t(i >> 8));
    for (uint32_t x : v) {
      for (int k = 0; k < 4; ++k) rec.push_back(uint8_t(x >> (8 * k)));
    }
  }
  if (count == 0) return;
  rec[1] = uint8_t(count);
  rec[2] = uint8_t(count >> 8);
  WriteAll(rec.data(), rec.size());
}

void WriteScreen() {
  uint8_t rec[1 + sizeof(video_ram) + 3];
  rec[0] = 'S';
  memcpy(rec + 1, video_ram, sizeof(video_ram));
  rec[1 + sizeof(video_ram)] = video::state.cursor_row;
  rec[2 + sizeof(video_ram)] = video::state.cursor_col;
  rec[3 + sizeof(video_ram)] = video::cursor_visible() ? 1 : 0;
  WriteAll(rec, sizeof(rec));
  WriteScreenText();
}

void Advance(uint32_t hundredths) {
  s.clock.advance(hundredths);
  s.elapsed += hundredths;
}

// Where the script may move on: at an idle everything goes; in a pause a screen
// capture waits for the program to idle (it stands for "the screen the user
// sees when the program next waits"); at a poll only eager events go.
enum class Point { kIdle, kPause, kPoll };

// Counts an input event taken from the script, so that the test knows how far
// a run got when it hung.
void CountInput() {
  ++s.inputs;
  const uint8_t rec[5] = {'I', uint8_t(s.inputs), uint8_t(s.inputs >> 8), uint8_t(s.inputs >> 16),
                          uint8_t(s.inputs >> 24)};
  WriteAll(rec, sizeof(rec));
}

// Delivers events up to and including the next input event; true when one was
// delivered.
bool Step(Point at) {
  while (s.next < s.events.size()) {
    const Event& e = s.events[s.next];
    if (at == Point::kPoll && !e.eager) return false;
    if (e.kind == Event::kCapture && at == Point::kPause && !e.eager) return false;
    ++s.next;
    switch (e.kind) {
      case Event::kCapture:
        WriteScreen();
        continue;
      case Event::kSetClock:
        s.clock.set(e.year, e.month, e.day, e.hour, e.minute, e.second);
        continue;
      case Event::kAction:
        if (e.action) e.action();
        continue;
      default:
        break;
    }
    if (e.kind == Event::kScreenSize) {
      s.too_small = e.row < kScreenRows || e.col < kScreenCols;
      continue;
    }
    CountInput();
    if (s.filter && !s.filter(e)) continue;
    if (s.too_small && e.kind != Event::kMouseRelease) {  // nothing acts unseen
      if (e.kind == Event::kKey && keyboard::quits_while_unseen(e.key)) s.quit_wanted = true;
      return true;
    }
    switch (e.kind) {
      case Event::kKey:
        keyboard::push(e.key);
        return true;
      case Event::kPaste: {
        KeyDecoder decoder;
        std::vector<InputEvent> out;
        decoder.feed("\x1b[200~" + e.text + "\x1b[201~", 0, out);
        for (const InputEvent& i : out) {
          if (i.kind == InputEvent::kPaste) keyboard::push_pasted(uint8_t(i.key));
          if (i.kind == InputEvent::kChar) keyboard::push_char(i.ch);
        }
        return true;
      }
      case Event::kMouseMove:
        mouse::host_move(e.row, e.col);
        return true;
      case Event::kMousePress:
        mouse::host_press(e.buttons, e.row, e.col);
        return true;
      case Event::kMouseRelease:
        mouse::host_release(7, e.row, e.col);
        return true;
      default:
        return false;
    }
  }
  return false;
}

bool Dry() { return s.next >= s.events.size(); }

void Finish() {
  WriteScreen();
  WriteAll("D", 1);
  _exit(0);
}

void Idle() {
  s.polls = 0;
  if (s.quit_wanted) {
    s.quit_wanted = false;
    s.too_small = false;  // the quit's own waits take the script's keys
    frontend::orderly_quit();
  }
  if (s.on_idle) s.on_idle();
  Advance(kIdleHundredths);
  if (!Step(Point::kIdle) && Dry()) Finish();
}

void Poll() {
  if (s.poll_patience != 0 && ++s.polls >= s.poll_patience) {
    s.polls = 0;
    Step(Point::kPause);
    return;
  }
  Step(Point::kPoll);
}

void Pause(uint16_t hundredths) {
  s.polls = 0;
  Advance(hundredths);
  Step(Point::kPause);
}

// A device keeps the program waiting. One that moves gets a while of real time
// first; one that does not lets the script go on as in a pause (a capture still
// waits for an idle), so a test types during a stalled print.
bool WaitDevice(int fd, short events, int timeout_ms) {
  const int grace = timeout_ms >= 0 && timeout_ms < kDeviceGraceMs ? timeout_ms : kDeviceGraceMs;
  if (fd >= 0) {
    pollfd p{fd, events, 0};
    if (poll(&p, 1, grace) > 0) return false;
  } else {
    usleep(useconds_t(grace) * 1000);
  }
  s.polls = 0;
  const uint32_t before = s.inputs;
  Step(Point::kPause);
  return s.inputs != before;
}

void Now(DosDate* d, DosTime* t) { s.clock.get(d, t); }

void EndNote() {
  const uint32_t length = s.elapsed - s.note_started;
  uint8_t rec[5] = {'N', uint8_t(s.note_divisor), uint8_t(s.note_divisor >> 8),
                    uint8_t(length > 0xFFFF ? 0xFF : length),
                    uint8_t(length > 0xFFFF ? 0xFF : length >> 8)};
  WriteAll(rec, sizeof(rec));
  s.note_on = false;
}

void Speaker(bool on, uint16_t divisor) {
  if (s.note_on) EndNote();
  if (on) {
    s.note_on = true;
    s.note_divisor = divisor;
    s.note_started = s.elapsed;
  }
}

void Exit(uint8_t code) {
  WriteScreen();
  const uint8_t rec[2] = {'X', code};
  WriteAll(rec, sizeof(rec));
  _exit(code);
}

// The platform's own settings come from the test alone, never from whoever runs it.
void ClearHostSettings() {
  std::vector<std::string> names;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = strchr(*e, '=');
    std::string name(*e, eq ? size_t(eq - *e) : strlen(*e));
    if (name.rfind("QUIL", 0) == 0 || name == "NO_COLOR" || name == "HOME" ||
        name == "XDG_CONFIG_HOME") {
      names.push_back(name);
    }
  }
  for (const std::string& n : names) unsetenv(n.c_str());
}

}  // namespace

void install(const Config& config, int result_fd) {
  s = Session{};
  s.fd = result_fd;
  s.events = config.events;
  s.on_idle = config.on_idle;
  s.filter = config.filter;
  s.poll_patience = config.poll_patience;
  s.clock.set(config.year, config.month, config.day, config.hour, config.minute, config.second);

  video::state = video::State{};
  video::state.mono = config.monochrome;
  mouse::set_present(config.mouse, 3);

  ClearHostSettings();
  for (const std::string& e : config.env) {
    const size_t eq = e.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
  }
  process::set_environment(config.env);
  dos_configure(config.drive_c, config.drives, config.start_dir);

  frontend::install({Idle, Idle, Poll, Pause, Now, Speaker, Exit});
  frontend::install_device_wait(WaitDevice);
}

void fail(const std::string& why) {
  WriteScreen();
  const size_t n = why.size() > 0xFFFF ? 0xFFFF : why.size();
  const uint8_t rec[3] = {'F', uint8_t(n), uint8_t(n >> 8)};
  WriteAll(rec, sizeof(rec));
  WriteAll(why.data(), n);
  _exit(4);
}

}  // namespace pc::headless
