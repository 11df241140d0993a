// The scenario harness: runs the program on the headless front end in a child
// process and reads back the screens, notes and exit it reports.
#include "harness.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/cp437.h"
#include "platform/video.h"
#include "start/main_loop.h"
#include "state/program_state.h"
#include "state/settings_record.h"

namespace scenario {
namespace {

// An 'S' record is 4004 bytes: the tag, 2000 cells of a character and an attribute byte each, then
// the cursor's row, column and visibility.
constexpr size_t kScreenRecord = 1 + 4000 + 3;

// Monotonic time, so setting the machine's wall clock during a run neither shortens nor stretches
// the deadline in run_program.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// `p` points just past the tag, and the caller has already checked that a whole record is there.
// Row 1, column 2 is cell 82, so its character is at p[164] and its attribute at p[165].
Screen ParseScreen(const uint8_t* p) {
  Screen sc;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      sc.ch[r][c] = p[(r * 80 + c) * 2];
      sc.attr[r][c] = p[(r * 80 + c) * 2 + 1];
    }
  }
  sc.cursor_row = p[4000];
  sc.cursor_col = p[4001];
  sc.cursor_visible = p[4002] != 0;
  return sc;
}

// Parses whole records from the front of `buf` into `res`; keeps a partial one.
void ParseRecords(std::string& buf, Result& res, bool& final_seen) {
  // `i` moves over whole records only, so what is left behind it is the start of a record whose
  // rest comes with a later read.
  size_t i = 0;
  while (i < buf.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(buf.data()) + i;
    const size_t left = buf.size() - i;
    size_t used = 0;
    switch (p[0]) {
      case 'S':
        // This break leaves only the switch. `used` stays 0, which ends the loop below and keeps
        // the bytes for the next call; the other length checks work the same way.
        if (left < kScreenRecord) break;
        res.shots.push_back(ParseScreen(p + 1));
        used = kScreenRecord;
        break;
      // A count (low byte first), then 10 bytes per entry: 2 for the cell, 4 for the character, 4
      // for the mark over it. Two entries make 23 bytes. The record carries no screen of its own
      // and adds to the one read last, so it has to come after that screen's 'S'.
      case 'U': {
        if (left < 3) break;
        const size_t n = size_t(p[1]) | size_t(p[2]) << 8;
        if (left < 3 + n * 10) break;
        if (!res.shots.empty()) {
          Screen& sc = res.shots.back();
          for (size_t k = 0; k < n; ++k) {
            const uint8_t* e = p + 3 + k * 10;
            const int cell = e[0] | e[1] << 8;
            auto word = [](const uint8_t* b) {
              return char32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
            };
            // Cells run from 0 to 1999 (row 24, column 79); a larger number would write outside
            // the arrays.
            if (cell >= 2000) continue;
            sc.uni[cell / 80][cell % 80] = word(e + 2);
            sc.marks[cell / 80][cell % 80] = word(e + 6);
          }
        }
        used = 3 + n * 10;
        break;
      }
      case 'N':
        if (left < 5) break;
        res.notes.push_back({uint16_t(p[1] | p[2] << 8), uint16_t(p[3] | p[4] << 8)});
        used = 5;
        break;
      case 'X':
        if (left < 2) break;
        res.quit = true;
        res.exit_code = p[1];
        final_seen = true;
        used = 2;
        break;
      case 'D':
        res.ran_dry = true;
        final_seen = true;
        used = 1;
        break;
      case 'I':
        if (left < 5) break;
        res.inputs = size_t(p[1]) | size_t(p[2]) << 8 | size_t(p[3]) << 16 | size_t(p[4]) << 24;
        used = 5;
        break;
      case 'F': {
        if (left < 3) break;
        const size_t n = size_t(p[1]) | size_t(p[2]) << 8;
        if (left < 3 + n) break;
        res.failure.assign(reinterpret_cast<const char*>(p + 3), n);
        // An empty `failure` means that no probe failed, so a failure without a reason needs some
        // text to be noticed.
        if (res.failure.empty()) res.failure = "(no reason given)";
        final_seen = true;
        used = 3 + n;
        break;
      }
      default:  // not a record: the stream is broken; say so and stop reading it
        res.crashed = true;
        buf.clear();
        return;
    }
    if (used == 0) break;
    i += used;
  }
  buf.erase(0, i);
}

}  // namespace

std::string Screen::row(int r) const {
  return std::string(reinterpret_cast<const char*>(ch[r]), 80);
}

std::string Screen::text(int r, int c0, int c1) const {
  return std::string(reinterpret_cast<const char*>(ch[r]) + c0, size_t(c1 - c0 + 1));
}

std::string Screen::shown(int r) const {
  std::string out;
  for (int c = 0; c < 80; ++c) {
    const uint8_t b = ch[r][c];
    char32_t u = uni[r][c] != 0 ? uni[r][c] : pc::kCp437ToUnicode[b];
    if (u == pc::kWideRight) continue;
    // The trim below drops only plain spaces, so the blank at 0xFF and cells without a character
    // become spaces first.
    if (u == 0 || b == 0xFF) u = U' ';
    pc::append_utf8(&out, u);
    if (marks[r][c] != 0) pc::append_utf8(&out, marks[r][c]);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Unlike shown(), blanks at the end of a row stay, so the right edge of the screen can be compared
// too.
std::string Screen::dump() const {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    std::u32string line;
    for (int c = 0; c < 80; ++c) {
      const uint8_t b = ch[r][c];
      char32_t u = (b == 0x00 || b == 0xFF) ? U' ' : pc::kCp437ToUnicode[b];
      if (uni[r][c] == pc::kWideRight) continue;
      if (uni[r][c] != 0) u = uni[r][c];
      line += u;
      if (marks[r][c] != 0) line += marks[r][c];
    }
    for (char32_t u : line) pc::append_utf8(&out, u == 0 ? U' ' : u);
    out += '\n';
  }
  return out;
}

Script::Script(std::string root, std::string start) {
  config_.drive_c = root;
  config_.start_dir = start.empty() ? root : start;
}

Script& Script::env(const std::string& name_eq_value) {
  config_.env.push_back(name_eq_value);
  return *this;
}

Script& Script::mono() {
  config_.monochrome = true;
  return *this;
}

Script& Script::no_mouse() {
  config_.mouse = false;
  return *this;
}

Script& Script::drive(char letter, const std::string& host_dir) {
  config_.drives.emplace_back(letter, host_dir);
  return *this;
}

// Only queued events count here: env(), drive(), mono() and the like add none, so they may come
// before the starting clock is set.
Script& Script::clock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                      uint8_t second) {
  // Before the first event it is the clock the program starts with; later it
  // is set when the script reaches it.
  if (config_.events.empty()) {
    config_.year = year;
    config_.month = month;
    config_.day = day;
    config_.hour = hour;
    config_.minute = minute;
    config_.second = second;
    return *this;
  }
  pc::headless::Event e{};
  e.kind = pc::headless::Event::kSetClock;
  e.year = year;
  e.month = month;
  e.day = day;
  e.hour = hour;
  e.minute = minute;
  e.second = second;
  config_.events.push_back(e);
  return *this;
}

Script& Script::key(uint16_t code) {
  pc::headless::Event e{};
  e.kind = pc::headless::Event::kKey;
  e.key = code;
  config_.events.push_back(e);
  return *this;
}

Script& Script::keys(const std::string& typed) {
  // One event per character: "VV/target" queues nine keys, each delivered on its own.
  for (char c : typed) key(pc::key_of_char(c));
  return *this;
}

Script& Script::alt(char letter) { return key(pc::alt_key(letter)); }
Script& Script::ctrl(char letter) { return key(pc::ctrl_key(letter)); }

Script& Script::eager_key(uint16_t code) {
  // key() has just appended its event, so back() is the one to make eager.
  key(code);
  config_.events.back().eager = true;
  return *this;
}

Script& Script::click(int row, int col, uint8_t buttons) {
  press(row, col, buttons);
  return release(row, col);
}

Script& Script::press(int row, int col, uint8_t buttons) {
  pc::headless::Event e{};
  e.kind = pc::headless::Event::kMousePress;
  e.row = uint8_t(row);
  e.col = uint8_t(col);
  e.buttons = buttons;
  config_.events.push_back(e);
  return *this;
}

Script& Script::release(int row, int col) {
  pc::headless::Event e{};
  e.kind = pc::headless::Event::kMouseRelease;
  e.row = uint8_t(row);
  e.col = uint8_t(col);
  config_.events.push_back(e);
  return *this;
}

Script& Script::move(int row, int col) {
  pc::headless::Event e{};
  e.kind = pc::headless::Event::kMouseMove;
  e.row = uint8_t(row);
  e.col = uint8_t(col);
  config_.events.push_back(e);
  return *this;
}

Script& Script::capture() {
  pc::headless::Event e{};
  e.kind = pc::headless::Event::kCapture;
  config_.events.push_back(e);
  return *this;
}

// `fn` runs in the forked child: what it does to files is seen by the test, but what it does to
// variables changes only the child's copy.
Script& Script::action(std::function<void()> fn) {
  pc::headless::Event e{};
  e.kind = pc::headless::Event::kAction;
  e.action = std::move(fn);
  config_.events.push_back(std::move(e));
  return *this;
}

Script& Script::eager_action(std::function<void()> fn) {
  action(std::move(fn));
  config_.events.back().eager = true;
  return *this;
}

Script& Script::event(const pc::headless::Event& e) {
  config_.events.push_back(e);
  return *this;
}

// There is one probe per script: a second call replaces the first. The same goes for filter() and
// patience().
Script& Script::on_idle(std::function<void()> probe) {
  config_.on_idle = std::move(probe);
  return *this;
}

Script& Script::filter(std::function<bool(const pc::headless::Event&)> keep) {
  config_.filter = std::move(keep);
  return *this;
}

Script& Script::patience(uint32_t polls) {
  config_.poll_patience = polls;
  return *this;
}

void fail(const std::string& why) { pc::headless::fail(why); }

static void RunStartup() { startup(); }

// The script is left unchanged, so it can be run again. Each run forks anew, and the program's
// globals in the test process stay untouched.
Result Script::run(int timeout_ms) const { return run_program(RunStartup, timeout_ms); }

// The child writes records to a pipe; the parent parses them as they arrive until end of file or
// the deadline, then reaps the child and sorts out the final screen. If the pipe or the fork
// fails, the result is just marked as crashed.
Result Script::run_program(void (*program)(), int timeout_ms) const {
  Result res;
  int fds[2];
  // Close-on-exec: a printer command the program starts must not hold the pipe open.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    res.crashed = true;
    return res;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    res.crashed = true;
    return res;
  }
  if (pid == 0) {
    close(fds[0]);
    // Only the test's descriptors: the program must not take the test's terminal.
    pc::headless::install(config_, fds[1]);
    program();
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its buffered output a second time.
    _exit(0);  // a program that returns ends without a record
  }
  // The parent has to drop its own write end, or read would never report end of file and every run
  // would last until the deadline.
  close(fds[1]);

  std::string buf;
  bool final_seen = false;
  bool timed_out = false;
  // One deadline for the whole run, so a child that keeps sending records is stopped as well.
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd pfd{fds[0], POLLIN, 0};
    const int r = poll(&pfd, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;  // the deadline check above ends it
    char chunk[65536];
    const ssize_t n = read(fds[0], chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EOF: the child has ended
    buf.append(chunk, size_t(n));
    ParseRecords(buf, res, final_seen);
  }
  close(fds[0]);
  // Must come before waitpid, which would otherwise wait for a child that may never end.
  if (timed_out) kill(pid, SIGKILL);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  res.timed_out = timed_out;
  if (timed_out || WIFSIGNALED(status)) res.crashed = true;
  // The code from an 'X' record wins; the process status counts only when none came, as when the
  // program simply returns: exit_code 0 with `quit` false.
  if (WIFEXITED(status) && !res.quit) res.exit_code = WEXITSTATUS(status);

  // The screen written last before 'X' or 'D' is the final one, not a capture.
  if (final_seen && !res.shots.empty()) {
    res.last = res.shots.back();
    res.shots.pop_back();
  } else if (!res.shots.empty()) {
    // With no final record the newest screen may be a real capture, so it is copied to `last` but
    // also stays in `shots`. With one, screens A, B, C give shots A, B and last C.
    res.last = res.shots.back();
  }
  return res;
}

std::string write_quiet_settings(const std::string& dir, const char* name) {
  // The file is the record's bytes just as they lie in memory, so it follows any change to
  // SettingsRecord.
  SettingsRecord rec = kDefaultSettings;
  rec.pause_at_title = 0;
  const std::string path = dir + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&rec), sizeof(rec));
  return path;
}

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array. On failure
  // path_ stays empty, and the destructor then removes nothing.
  char templ[] = "/tmp/quiltest.XXXXXX";
  const char* made = mkdtemp(templ);
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Tests make read-only directories; open them up so that everything can go.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each directory is opened up when the iterator reaches it, before the next increment goes into
  // it. Links are left out because is_directory and permissions both follow them and would change
  // a directory outside the tree.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& rel, const std::string& content) const {
  namespace fs = std::filesystem;
  // `rel` may name subdirectories, which are created, but must not be absolute: an absolute path
  // would replace path_ in this join.
  const fs::path p = fs::path(path_) / rel;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), std::streamsize(content.size()));
  // Closed before the dating below, since a later flush would set the modification time to now
  // again.
  out.close();
  // Dated on the headless clock's day at start, an hour before its time, so
  // that a fresh file is "today" on whatever day the suite runs.
  const pc::headless::Config day;
  // tm counts years from 1900 and months from 0, so March is 2. mktime reads this as local time,
  // and -1 lets it find out about daylight saving itself.
  std::tm tm{};
  tm.tm_year = day.year - 1900;
  tm.tm_mon = day.month - 1;
  tm.tm_mday = day.day;
  tm.tm_hour = day.hour - 1;
  tm.tm_min = day.minute;
  tm.tm_isdst = -1;
  const timespec stamp{std::mktime(&tm), 0};
  const timespec times[2] = {stamp, stamp};
  utimensat(AT_FDCWD, p.c_str(), times, 0);
  return p.string();
}

std::string TempDir::mkdir(const std::string& rel) const {
  namespace fs = std::filesystem;
  const fs::path p = fs::path(path_) / rel;
  std::error_code ec;
  fs::create_directories(p, ec);
  return p.string();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Tree::Tree() { write_quiet_settings(cfg.path()); }

Script Tree::script(const std::string& start) const {
  Script s(root.path(), start.empty() ? "" : at(start));
  // The drive letter and the one in QUILDATA must agree, or the program would not look for its
  // settings in `cfg`.
  s.drive('E', cfg.path()).env("QUILDATA=E:\\");
  return s;
}

// The comma writes the settings file before the script is built. Both use `dir`, so `dir` must
// stay declared ahead of `script`.
Session::Session() : script((write_quiet_settings(dir.path()), dir.path())) {}

Result Session::Go() {
  Result r = script.run();
  // A time-out sets `crashed` too, so this one check covers both. It does not end the test, so the
  // caller still gets the result to look at.
  EXPECT_FALSE(r.crashed);
  return r;
}

}  // namespace scenario

namespace scenario {

// Any step that fails leaves mounted_ false and the reason in why_. `dir_` is declared before
// `at_`, which may take its path.
PrivateMount::PrivateMount(size_t bytes, const std::string& at)
    : at_(at.empty() ? dir_.path() : at) {
  if (geteuid() != 0) {
    why_ = "mounting a small file system needs root";
    return;
  }
  // The namespace belongs to the process, so later mounts reuse it. A new one may still share
  // mount events with the host; making "/" private, with all below it, stops that before anything
  // is mounted.
  static bool own_namespace = false;
  if (!own_namespace) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("no mount namespace of our own: ") + strerror(errno);
      return;
    }
    own_namespace = true;
  }
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("quiltest", path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("tmpfs: ") + strerror(errno);
    return;
  }
  mounted_ = true;
}

PrivateMount::~PrivateMount() {
  // Detaching works even while a file there is still open. It happens before dir_ is destroyed, so
  // the directory is no longer covered when it is removed.
  if (mounted_) umount2(path().c_str(), MNT_DETACH);
}

// Call this only when ok(): without the mount, path() is an ordinary directory and the host's disk
// would be filled. The file is left in place, as removing it would free the space again.
bool PrivateMount::fill() {
  const int fd =
      open((path() + "/.filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  static const char block[4096] = {};
  while (write(fd, block, sizeof block) > 0) {
  }
  // Taken now because the loop below makes more calls that set errno. A stop for any other reason
  // than a full disk returns false.
  const bool full = errno == ENOSPC;
  while (write(fd, block, 1) > 0) {  // the last bytes of a partly used page
  }
  close(fd);
  return full;
}

// The remount is refused while a file there is open for writing, so close such files first.
bool PrivateMount::make_read_only() {
  return mount(nullptr, path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace scenario
