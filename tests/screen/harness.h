// Whole-program scenarios: the program runs on the headless front end in a
// child process, driven by a script of keys and clicks; the screens it showed
// come back for the test to check.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"

namespace scenario {

struct Screen {
  uint8_t ch[25][80] = {};
  uint8_t attr[25][80] = {};
  // Characters beyond code page 437 (a UTF-8 text): 0 where ch says it all,
  // pc::kWideRight on the right half of a wide one; marks drawn over them.
  char32_t uni[25][80] = {};
  char32_t marks[25][80] = {};
  int cursor_row = 0, cursor_col = 0;
  bool cursor_visible = false;

  // Row r as its code page 437 bytes (80 of them).
  std::string row(int r) const;
  // cols [c0, c1] of row r as code page 437 bytes.
  std::string text(int r, int c0, int c1) const;
  // Row r as the UTF-8 a terminal shows (a wide character once, marks after
  // their character), blanks at its end dropped.
  std::string shown(int r) const;
  // The whole screen as 25 lines of UTF-8, for failure messages and goldens.
  std::string dump() const;
};

struct Note {
  uint16_t divisor, hundredths;
};

struct Result {
  std::vector<Screen> shots;  // one per capture(), in order
  Screen last;                // the screen when the program quit or the script ran dry
  bool quit = false;          // int21_exit was called
  int exit_code = -1;
  bool ran_dry = false;  // the program waited for input after the last event
  bool crashed = false;  // the child died on a signal or timed out
  bool timed_out = false;
  std::string failure;  // what a probe reported through scenario::fail()
  size_t inputs = 0;    // input events the program took (or the filter dropped)
  std::vector<Note> notes;
};

class Script {
 public:
  // `root` is the host directory that becomes C:\; the program starts in
  // `start` (a host path inside root; root itself when empty).
  explicit Script(std::string root, std::string start = "");
  Script& env(const std::string& name_eq_value);  // "QUILDATA=C:\\CFG"
  Script& mono();
  Script& no_mouse();
  Script& drive(char letter, const std::string& host_dir);
  // Before any event: the clock at start; after some: set when the script gets there.
  Script& clock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 12, uint8_t minute = 0,
                uint8_t second = 0);
  Script& key(uint16_t code);
  Script& keys(const std::string& typed);  // printable characters, US layout
  Script& alt(char letter);
  Script& ctrl(char letter);
  Script& eager_key(uint16_t code);  // delivered at any poll (an Esc during a print)
  Script& click(int row, int col, uint8_t buttons = 1);  // press and release
  Script& press(int row, int col, uint8_t buttons = 1);
  Script& release(int row, int col);
  Script& move(int row, int col);
  Script& capture();  // the screen when the program next waits for input (not in a pause)
  // Runs `fn` in the program's process when the script gets there (a file
  // vanishes between two keys); the eager form runs it at any poll too (in the
  // middle of a print job).
  Script& action(std::function<void()> fn);
  Script& eager_action(std::function<void()> fn);
  // Any event, as the headless front end takes it.
  Script& event(const pc::headless::Event& e);
  // Runs `probe` in the program's process at every idle (see headless.h).
  Script& on_idle(std::function<void()> probe);
  // Asked in the program's process before each input event; false drops it.
  Script& filter(std::function<bool(const pc::headless::Event&)> keep);
  // After `polls` polls with no idle or pause, the next event goes at a poll
  // (see headless.h): a user who goes on while the program is busy.
  Script& patience(uint32_t polls);
  // Runs the whole program from its start-up in a child process; whether the
  // title screen waits for a key is the settings file's business (see
  // write_quiet_settings). Each input event is delivered when the program next
  // waits (see headless.h); a child still running after `timeout_ms` is killed
  // and reported as crashed.
  Result run(int timeout_ms = 20000) const;
  // Runs `program` instead of the program's start-up, on the same front end:
  // for tests of the harness and of the platform's devices themselves.
  Result run_program(void (*program)(), int timeout_ms = 20000) const;

 private:
  pc::headless::Config config_;
};

// For a probe in the program's process: ends the run with `why` in Result::failure.
[[noreturn]] void fail(const std::string& why);

// Writes a settings file of the built-in defaults with pause_at_title 0 into dir
// (so scenarios start on the file list); returns its host path.
std::string write_quiet_settings(const std::string& dir, const char* name = "quil6.dat");

// A fresh temporary directory, removed with its content when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& rel, const std::string& content) const;  // returns host path
  std::string mkdir(const std::string& rel) const;

 private:
  std::string path_;
};

// The whole content of a host file ("" when it cannot be read).
std::string slurp(const std::string& path);

// C: is `root`; the settings (without the title pause) live on E: so that the
// listing of C: holds only what a test puts there.
struct Tree {
  TempDir root, cfg;
  Tree();
  std::string at(const std::string& rel) const { return root.path() + "/" + rel; }
  // The program started in C:\ or in `start` (relative to root).
  Script script(const std::string& start = "") const;
};

// A fresh directory as C:\ with a quiet settings file (no title screen), and a
// script that starts the program there.
struct Session {
  TempDir dir;
  Script script;
  Session();
  // Runs the script; a crash or time-out fails the test.
  Result Go();
};

}  // namespace scenario

namespace scenario {

// A small tmpfs over a fresh directory, seen only by this test process and its
// children (a mount namespace of their own, so the host's mounts never change),
// unmounted when it goes. Needs root: otherwise ok() is false and why() says so.
// Mounted over `at` when given (an existing directory), else over a directory of its own.
class PrivateMount {
 public:
  explicit PrivateMount(size_t bytes, const std::string& at = "");
  ~PrivateMount();
  PrivateMount(const PrivateMount&) = delete;
  PrivateMount& operator=(const PrivateMount&) = delete;
  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return at_; }
  // Fills the free space with one file, so the next write finds the disk full.
  bool fill();
  bool make_read_only();

 private:
  TempDir dir_;
  std::string at_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace scenario
