// Random keys and clicks over a fixture tree, a fresh program per seed: the
// program must never crash or hang, the window stack must be empty whenever
// the file list waits for input, and runs that cannot reach a file command
// must leave every fixture file as it was.
//
// QUIL_MONKEY_SEEDS (seeds per shard, default 100), QUIL_MONKEY_EVENTS (events
// per run, default 400), QUIL_MONKEY_SEED (run that one seed alone) and
// QUIL_MONKEY_TIMEOUT (ms per run, to attach a debugger to a hung one) make
// longer or targeted runs by hand.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_screen.h"
#include "harness.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/input.h"
#include "screen/windows.h"
#include "start/main_loop.h"
#include "state/program_state.h"
#include "state/settings_record.h"

namespace {

using pc::headless::Event;
using scenario::Result;
using scenario::Script;
using scenario::TempDir;

namespace fs = std::filesystem;

constexpr int kShards = 4;
constexpr int kRunTimeoutMs = 20000;
// Polls after which the next event comes anyway, as a user goes on typing and
// lets go of the button while the program is busy (a print job, a loop that
// polls a held button).
constexpr uint32_t kPatiencePolls = 2000;

int env_int(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && *v ? atoi(v) : fallback;
}

// --- Where the program stands, from its call stack ------------------------------

void* code_of(void (*fn)()) { return reinterpret_cast<void*>(fn); }
void* code_of(uint16_t (*fn)()) { return reinterpret_cast<void*>(fn); }

// The functions of the stack, innermost first.
std::vector<void*> stack_functions() {
  void* frames[128];
  const int n = backtrace(frames, 128);
  std::vector<void*> fns;
  for (int i = 0; i < n; ++i) {
    // A return address may be the first byte after a call at a function's end.
    fns.push_back(_Unwind_FindEnclosingFunction(static_cast<char*>(frames[i]) - 1));
  }
  return fns;
}

// The file list's input loop is waiting for a key or a click itself, not in a
// dialog that one of its keys opened.
bool home_screen_waits(const std::vector<void*>& fns) {
  void* callee = nullptr;
  for (void* f : fns) {
    if (f == code_of(FileListInput)) return callee == code_of(wait_key_or_click);
    callee = f;
  }
  return false;
}

bool in_quit_menu(const std::vector<void*>& fns) {
  for (void* f : fns) {
    if (f == code_of(quit_menu)) return true;
  }
  return false;
}

// The probe run at every idle: the home screen waits only with no pop-up open,
// its status line and menu bar in place.
void check_home_screen() {
  const std::vector<void*> fns = stack_functions();
  if (!home_screen_waits(fns)) return;
  if (window_depth() != 0) {
    scenario::fail("the file list waits with " + std::to_string(window_depth()) +
                   " window(s) still on the stack");
  }
  const uint8_t* cells = pc::video_ram;
  auto text = [cells](int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += char(cells[(row * 80 + col + i) * 2]);
    return s;
  };
  if (text(24, 0, 8) != "\xBA Pmode:")
    scenario::fail("the file list waits without its status line");
  if (text(3, 18, 4) != "View") scenario::fail("the file list waits without its menu bar");
}

// --- The fixture tree -----------------------------------------------------------

std::string text_lines(std::mt19937& rng, size_t bytes) {
  static const char* const kWords[] = {
      "print", "margin", "page",  "\tindent", "header", "file", "list",        "\xC9\xCD\xBB",
      "copy",  "\x0C",   "ruler", "a",        "",       "\r",   "longer-words"};
  std::string s;
  while (s.size() < bytes) {
    const int words = int(rng() % 40);  // lines from empty to well past 80 columns
    for (int w = 0; w < words; ++w) {
      s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
      s += ' ';
    }
    s += rng() % 5 == 0 ? "\r\n" : "\n";
  }
  return s;
}

// C: holds what a user's disk might: text files small and large, a binary, an
// empty file, a read-only one, names that need an alias, subdirectories (one
// with more entries than a page), a hidden file, links and a FIFO.
void build_fixture(const TempDir& root) {
  std::mt19937 rng(8);
  root.file("README.TXT", "Quillmate fixture.\n\tTabbed line\nLast line without an end");
  root.file("BIG.TXT", text_lines(rng, 300'000));
  std::string binary(20'000, '\0');
  for (char& c : binary) c = char(rng());
  root.file("BINARY.BIN", binary);
  root.file("EMPTY.TXT", "");
  chmod(root.file("RO.TXT", "read only\n").c_str(), 0444);
  root.file("A very long host name for a file.text", "long name\n");
  root.file("caf\xC3\xA9.txt", "accented name\n");
  root.file("CRONLY.TXT", "one\rtwo\rthree\r");
  root.file(".hidden", "hidden\n");
  root.file("SUB/INNER.TXT", text_lines(rng, 3000));
  root.file("SUB/DEEP/LEAF.TXT", "leaf\n");
  root.mkdir("EMPTYDIR");
  for (int i = 0; i < 130; ++i) {
    char name[16];
    snprintf(name, sizeof name, "MANY/F%03d.TXT", i);
    root.file(name, std::string(size_t(i), 'x') + "\n");
  }
  symlink("README.TXT", (root.path() + "/LINKED.TXT").c_str());
  symlink("nowhere", (root.path() + "/DANGLING").c_str());
  mkfifo((root.path() + "/PIPE").c_str(), 0644);
}

// Every entry under root: its kind, permissions and content.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string rel = fs::relative(p, root, ec).string();
    const fs::file_status st = fs::symlink_status(p, ec);
    std::string desc = std::to_string(int(st.type())) + " " + std::to_string(int(st.permissions()));
    if (st.type() == fs::file_type::symlink) {
      desc += " -> " + fs::read_symlink(p, ec).string();
    } else if (st.type() == fs::file_type::regular) {
      std::ifstream in(p, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      desc.append(" ").append(std::to_string(std::hash<std::string>{}(ss.str())));
      desc.append(" ").append(std::to_string(ss.str().size()));
    }
    out[rel] = desc;
  }
  return out;
}

std::string diff(const std::map<std::string, std::string>& before,
                 const std::map<std::string, std::string>& after) {
  std::string d;
  for (const auto& [path, desc] : before) {
    auto it = after.find(path);
    if (it == after.end())
      d += "  gone: " + path + "\n";
    else if (it->second != desc)
      d += "  changed: " + path + "\n";
  }
  for (const auto& [path, desc] : after) {
    if (!before.count(path)) d += "  new: " + path + "\n";
  }
  return d;
}

// --- The events -----------------------------------------------------------------

// A run either may reach every command, or keeps to events that cannot reach
// one that writes to C: (delete, rename, make directory, copy, move, redirect):
// no D, F, P or R letters, no Enter, Left or Right (they walk the menu bar to
// the File and Dir menus), no F5, Alt-D or Alt-R, and no left button (a click
// in a pull-down is confined to it and may hit its frame, which walks too;
// see keep()).
enum class Reach { kReadOnly, kEverything };

bool reaches_file_commands(uint16_t key) {
  const uint8_t ch = uint8_t(key & 0xFF), scan = uint8_t(key >> 8);
  switch (ch) {
    case 'D':
    case 'd':
    case 'F':
    case 'f':
    case 'P':
    case 'p':
    case 'R':
    case 'r':
    case '\r':
      return true;
    default:
      break;
  }
  // The cursor keys and F keys go by scan code whatever the character;
  // character 0 with a letter's scan code is that Alt-letter.
  switch (scan) {
    case pc::kScanLeft:
    case pc::kScanRight:
    case pc::kScanEnter:
    case pc::kScanF5:
      return true;
    case 0x20:
    case 0x21:
    case 0x19:
    case 0x13:  // D, F, P, R
      return ch == 0;
    default:
      return false;
  }
}

uint16_t random_key(std::mt19937& rng) {
  static const uint16_t kNavigation[] = {pc::kKeyUp,   pc::kKeyDown, pc::kKeyLeft, pc::kKeyRight,
                                         pc::kKeyHome, pc::kKeyEnd,  pc::kKeyPgUp, pc::kKeyPgDn};
  static const uint16_t kSpecial[] = {
      pc::kKeyEnter,    pc::kKeyEsc,    pc::kKeySpace,  pc::kKeyTab, pc::kKeyBackspace,
      pc::kKeyShiftTab, pc::kKeyInsert, pc::kKeyDelete, pc::kKeyF11, pc::kKeyF12};
  static const char kLetters[] = "VPFXDSHQYNRTCAMBLEOGUvpfxdshqynrtc0123#";
  static const char kTyped[] = "abcdefghijklmnopqrstuvwxyz0123456789 .\\:*?-_~!";
  switch (rng() % 16) {
    case 0:
    case 1:
    case 2:
    case 3:
      return kNavigation[rng() % 8];
    case 4:
    case 5:
      return kSpecial[rng() % (sizeof kSpecial / sizeof *kSpecial)];
    case 6:
    case 7:
    case 8:
      return pc::key_of_char(kLetters[rng() % (sizeof kLetters - 1)]);
    case 9:
      return pc::key_of_char(kTyped[rng() % (sizeof kTyped - 1)]);
    case 10:
      return pc::extended_key(uint8_t(pc::kScanF1 + rng() % 10));
    case 11:
    case 12:
      return pc::alt_key(char('A' + rng() % 26));
    case 13:
      return pc::ctrl_key(char('A' + rng() % 26));
    case 14:
      return pc::key_of_char(char(0x20 + rng() % 0x5F));
    default:
      return uint16_t(rng());  // any code a keyboard might give
  }
}

Event key_event(uint16_t code) {
  Event e{};
  e.kind = Event::kKey;
  e.key = code;
  return e;
}

Event mouse_event(Event::Kind kind, int row, int col, uint8_t buttons = 0) {
  Event e{};
  e.kind = kind;
  e.row = uint8_t(row);
  e.col = uint8_t(col);
  e.buttons = buttons;
  return e;
}

// A cell, now and then beyond the screen (the driver clamps it), more often on
// the menu bar and the status line than a uniform pick would be.
void random_cell(std::mt19937& rng, int* row, int* col) {
  switch (rng() % 8) {
    case 0:
      *row = int(rng() % 4);
      break;
    case 1:
      *row = 24;
      break;
    case 2:
      *row = int(rng() % 40);
      break;
    default:
      *row = int(rng() % 25);
      break;
  }
  *col = rng() % 10 == 0 ? int(rng() % 100) : int(rng() % 80);
}

std::vector<Event> random_events(uint32_t seed, int count, Reach reach) {
  std::mt19937 rng(seed);
  std::vector<Event> events;
  while (int(events.size()) < count) {
    const unsigned pick = rng() % 10;
    if (pick < 7) {
      uint16_t k = random_key(rng);
      while (reach == Reach::kReadOnly && reaches_file_commands(k)) k = random_key(rng);
      events.push_back(key_event(k));
      continue;
    }
    int row, col;
    random_cell(rng, &row, &col);
    uint8_t buttons = rng() % 3 == 0 ? 2 : 1;
    if (rng() % 20 == 0) buttons = uint8_t(1 + rng() % 7);  // chords and the middle button
    if (reach == Reach::kReadOnly) buttons = 2;
    if (pick == 7) {
      events.push_back(mouse_event(Event::kMouseMove, row, col));
    } else if (pick == 8) {  // a click
      events.push_back(mouse_event(Event::kMousePress, row, col, buttons));
      events.push_back(mouse_event(Event::kMouseRelease, row, col));
    } else {  // a drag, or a button held down while other events arrive
      events.push_back(mouse_event(Event::kMousePress, row, col, buttons));
      const int steps = int(rng() % 6);
      for (int i = 0; i < steps; ++i) {
        random_cell(rng, &row, &col);
        events.push_back(rng() % 2 ? mouse_event(Event::kMouseMove, row, col)
                                   : key_event(pc::kKeyDown));
      }
      events.push_back(mouse_event(Event::kMouseRelease, row, col));
    }
  }
  return events;
}

std::string describe(const Event& e) {
  char buf[48];
  switch (e.kind) {
    case Event::kKey:
      snprintf(buf, sizeof buf, "key %04X", e.key);
      break;
    case Event::kMouseMove:
      snprintf(buf, sizeof buf, "move %d,%d", e.row, e.col);
      break;
    case Event::kMousePress:
      snprintf(buf, sizeof buf, "press %d,%d b%d", e.row, e.col, e.buttons);
      break;
    case Event::kMouseRelease:
      snprintf(buf, sizeof buf, "release %d,%d", e.row, e.col);
      break;
    default:
      snprintf(buf, sizeof buf, "event %d", int(e.kind));
      break;
  }
  return buf;
}

// --- One run --------------------------------------------------------------------

struct Outcome {
  bool ok = true;
  bool quit = false;
  std::string report;
};

bool key_answers_quit(const Event& e) {
  if (e.kind == Event::kMousePress) return true;  // row 7 is Yes, whatever the buttons
  if (e.kind != Event::kKey) return false;
  const uint8_t ch = uint8_t(e.key & 0xFF), scan = uint8_t(e.key >> 8);
  return ch == 'Y' || ch == 'y' || ch == '\r' || scan == pc::kScanEnter || scan == 0x15;
}

// Drops, in the program's process, what would end the run early (an answer
// to the Quit menu) or, in a read-only run, a press that the program takes as
// the left button (Ctrl-B swaps them).
bool keep(const Event& e, bool may_quit, Reach reach) {
  if (reach == Reach::kReadOnly && e.kind == Event::kMousePress) {
    const uint8_t left_bit = settings.mouse_buttons_reversed ? 2 : 1;
    if (e.buttons & left_bit) return false;
  }
  if (!may_quit && key_answers_quit(e) && in_quit_menu(stack_functions())) return false;
  return true;
}

Outcome run_seed(uint32_t seed, int count) {
  const Reach reach = seed % 2 ? Reach::kEverything : Reach::kReadOnly;
  // One seed in ten may answer Yes in the Quit menu; the others keep going.
  const bool may_quit = seed % 10 == 9;
  // Now and then a monochrome display (its own settings file) or no mouse.
  const bool mono = seed / 2 % 3 == 2, mouse = seed / 2 % 5 != 4;
  const char* settings_name = mono ? "quil6.mon" : "quil6.dat";
  // The printer writes outside every drive: a job that printed its own output
  // file would read what it appends for ever.
  TempDir root, cfg, other, printer;
  build_fixture(root);
  other.file("OTHER.TXT", "on drive D\n");
  scenario::write_quiet_settings(cfg.path(), settings_name);
  const auto before = snapshot(root.path());
  const std::vector<Event> events = random_events(seed, count, reach);

  Script s(root.path());
  if (mono) s.mono();
  if (!mouse) s.no_mouse();
  s.drive('D', other.path())
      .drive('E', cfg.path())
      .env("QUILDATA=E:\\")
      .env("QUILLPT1=" + printer.path() + "/lpt1.prn")
      .env("QUILLPT2=" + printer.path() + "/lpt2.prn")
      .on_idle(check_home_screen)
      .patience(kPatiencePolls);
  s.filter([may_quit, reach](const Event& e) { return keep(e, may_quit, reach); });
  for (const Event& e : events) s.event(e);
  const Result r = s.run(env_int("QUIL_MONKEY_TIMEOUT", kRunTimeoutMs));

  Outcome out;
  out.quit = r.quit;
  std::string why;
  if (r.timed_out)
    why += "hung (no idle with the script used up, or no end)\n";
  else if (r.crashed)
    why += "crashed\n";
  if (!r.failure.empty()) why += r.failure + "\n";
  if (r.quit && r.exit_code != 0) why += "exit code " + std::to_string(r.exit_code) + "\n";
  if (!r.crashed && r.failure.empty() && !r.quit && !r.ran_dry) {
    why += "ended without a record, exit code " + std::to_string(r.exit_code) + "\n";
  }
  if (r.quit && r.exit_code == 0) {
    std::error_code ec;
    if (fs::file_size(cfg.path() + "/" + settings_name, ec) != 316) {
      why += std::string(settings_name) + " not 316 bytes\n";
    }
  }
  if (reach == Reach::kReadOnly) {
    const std::string d = diff(before, snapshot(root.path()));
    if (!d.empty()) why += "fixture changed by a run without file commands:\n" + d;
  }
  if (!why.empty()) {
    out.ok = false;
    std::ostringstream msg;
    msg << "seed " << seed << (reach == Reach::kReadOnly ? " (read-only" : " (everything")
        << (mono ? ", monochrome" : "") << (mouse ? "" : ", no mouse") << ")"
        << ": " << why << "after " << r.inputs
        << " of the input events; rerun with QUIL_MONKEY_SEED=" << seed << "\nevents:";
    size_t inputs = 0;
    for (const Event& e : events) {
      msg << ' ' << describe(e) << ';';
      if (++inputs > r.inputs + 2) break;
    }
    msg << "\nlast screen:\n" << r.last.dump();
    out.report = msg.str();
  }
  return out;
}

// --- The tests ------------------------------------------------------------------

class Monkey : public ::testing::TestWithParam<int> {};

TEST_P(Monkey, RandomKeysAndClicks) {
  const int count = env_int("QUIL_MONKEY_EVENTS", 400);
  const int one = env_int("QUIL_MONKEY_SEED", -1);
  std::vector<uint32_t> seeds;
  if (one >= 0) {
    if (GetParam() != 0) GTEST_SKIP() << "QUIL_MONKEY_SEED runs in shard 0";
    seeds.push_back(uint32_t(one));
  } else {
    const int per_shard = env_int("QUIL_MONKEY_SEEDS", 100);
    for (int i = 0; i < per_shard; ++i) seeds.push_back(uint32_t(i * kShards + GetParam()));
  }
  int failures = 0, quits = 0;
  for (uint32_t seed : seeds) {
    const Outcome o = run_seed(seed, count);
    if (o.quit) ++quits;
    if (!o.ok) {
      ADD_FAILURE() << o.report;
      if (++failures >= 3) break;  // the first few say enough
    }
  }
  printf("monkey shard %d: %zu runs x %d events, %d quit, %d failed\n", GetParam(), seeds.size(),
         count, quits, failures);
}

INSTANTIATE_TEST_SUITE_P(Shards, Monkey, ::testing::Range(0, kShards));

// The probe's view of the stack must tell the file list's own wait from a
// menu's, or the invariant above would be checked nowhere.
TEST(MonkeyProbe, TellsTheFileListWaitFromAMenuWait) {
  TempDir root, cfg;
  root.file("A.TXT", "a\n");
  scenario::write_quiet_settings(cfg.path());
  auto script = [&] {
    Script s(root.path());
    s.drive('E', cfg.path()).env("QUILDATA=E:\\");
    return s;
  };
  const Result home = script()
                          .on_idle([] {
                            const auto fns = stack_functions();
                            if (home_screen_waits(fns)) scenario::fail("home");
                          })
                          .run(5000);
  EXPECT_EQ(home.failure, "home");
  const Result quit = script()
                          .key(pc::kKeyEsc)
                          .on_idle([] {
                            const auto fns = stack_functions();
                            if (in_quit_menu(fns))
                              scenario::fail(home_screen_waits(fns) ? "both" : "quit");
                          })
                          .run(5000);
  EXPECT_EQ(quit.failure, "quit");
}

}  // namespace
