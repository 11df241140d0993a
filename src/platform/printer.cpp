// The printer ports: a CUPS text job through `lp`, a pipe to the user's command,
// or a device or file path.
#include "platform/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/keyboard_buffer.h"
#include "platform/sheet.h"

extern char** environ;

namespace pc {
namespace {

// How long a closing job may take to finish before its process group is ended.
constexpr int kCloseWaitMs = 60'000;
// At the program's end an unfinished job gets this long before it is ended.
constexpr int kEndingWaitMs = 2'000;
// SIGTERM, then SIGKILL after this long.
constexpr int kTermGraceMs = 2'000;
// How often a write waiting on a full pipe, or a close waiting for the
// command, looks whether the command is gone.
constexpr int kPipePollMs = 200;
// lpoptions, asked for the default media, gets this long.
constexpr int kMediaQueryMs = 5'000;
// A CUPS text job holds back at most this much while it waits for its info.
constexpr size_t kMaxHeld = 1 << 20;
int stall_limit_ms = 30'000;
bool program_ending = false;  // dos_close_all at the program's end
bool pass_errors = false;

// The printer commands still running, where a signal handler can read them.
constexpr int kMaxLive = 8;
volatile sig_atomic_t live[kMaxLive];

void remember(pid_t pid) {
  for (auto& slot : live) {
    if (slot == 0) {
      slot = pid;
      return;
    }
  }
}

void forget(pid_t pid) {
  for (auto& slot : live) {
    if (slot == pid) slot = 0;
  }
}

PrinterJobInfo job_info;
bool job_info_given = false;
uint32_t job_info_count = 0;  // infos given so far: each begins a copy
std::string failure_text, failure_reason;

bool on_path(const char* name) {
  const char* path = getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t end = dirs.find(':');
    std::string dir(dirs.substr(0, end));
    std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) {
      return true;
    }
    if (end == std::string_view::npos) return false;
    dirs.remove_prefix(end + 1);
  }
}

void sleep_ms(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&t, nullptr);
}

int64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// A file in memory for a command's output: never full, so it never blocks the command.
int memory_file(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

std::string read_memory_file(int fd, size_t max) {
  std::string out(max, '\0');
  ssize_t n = fd >= 0 ? pread(fd, out.data(), max, 0) : -1;
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

// Starts argv (by `path`, else through PATH) in a session and process group of
// its own, signals at their defaults, with the given standard streams (-1: /dev/null).
bool spawn(char* const argv[], const char* path, int in, int out, int err, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int fds[3] = {in, out, err};
  for (int i = 0; i < 3; ++i) {
    if (fds[i] >= 0) {
      posix_spawn_file_actions_adddup2(&actions, fds[i], i);
    } else {
      posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Its own session: no controlling terminal, so it cannot touch the screen or
  // take the program's keys; its process group is what ends it.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  int rc = path != nullptr ? posix_spawn(pid, path, &actions, &attr, argv, environ)
                           : posix_spawnp(pid, argv[0], &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) *pid = -1;
  return rc == 0;
}

// Whether anything of process group `group` is left.
bool group_alive(pid_t group) { return kill(-group, 0) == 0 || errno == EPERM; }

// Ends the process group led by our child `group` (reaping it into *status
// unless *reaped): SIGTERM, then SIGKILL when something is left after 2 s.
void end_process_group(pid_t group, int* status, bool* reaped) {
  auto reap = [&] {
    if (*reaped) return;
    pid_t r = waitpid(group, status, WNOHANG);
    if (r == group || (r < 0 && errno == ECHILD)) *reaped = true;
  };
  reap();
  if (!group_alive(group)) return;
  kill(-group, SIGTERM);
  int64_t until = now_ms() + kTermGraceMs;
  for (int step = 1;; step = step < 20 ? step * 2 : 20) {
    reap();
    if (!group_alive(group)) return;
    if (now_ms() >= until) break;
    sleep_ms(step);
  }
  kill(-group, SIGKILL);
  if (!*reaped) waitpid(group, status, 0);
  *reaped = true;
}

// Waits up to ms for our child pid to exit; true when it did (reaped into *status).
bool wait_child(pid_t pid, int ms, int* status) {
  int64_t until = now_ms() + ms;
  for (int step = 1;; step = step < 20 ? step * 2 : 20) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno == ECHILD) {
      *status = 0;  // reaped elsewhere (SIGCHLD ignored): the status is not known
      return true;
    }
    if (now_ms() >= until) return false;
    sleep_ms(step);
  }
}

// The first line of a command's words, for the screen: code page 437, control
// characters as blanks, what code page 437 cannot show as '?'.
std::string screen_line(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto u = static_cast<unsigned char>(text[i]);
    if (u == '\n') break;
    if (u < 0x80) {
      out += u < 0x20 || u == 0x7F ? ' ' : char(u);
      ++i;
      continue;
    }
    char32_t c = 0;
    uint8_t byte = 0;
    size_t n = utf8_decode(text.data() + i, text.size() - i, &c);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    out += unicode_to_cp437(c, &byte) && byte >= 0x80 ? char(byte) : '?';
    i += n;
  }
  size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1);
}

// Control characters of the second set, and the bidirectional controls, which
// would show the rest of a name reordered ("txt.exe" read backwards).
bool is_control(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A job name that lp and the queue take: valid UTF-8 without control
// characters, at most 255 bytes.
std::string clean_title(const std::string& title) {
  std::string out;
  for (size_t i = 0; i < title.size();) {
    auto u = static_cast<unsigned char>(title[i]);
    char32_t c = 0;
    size_t n = u < 0x80 ? 1 : utf8_decode(title.data() + i, title.size() - i, &c);
    bool keep = u < 0x80 ? u >= 0x20 && u != 0x7F : n != 0 && !is_control(c);
    if (n == 0) n = 1;  // a byte that is not UTF-8
    if (out.size() + (keep ? n : 1) > 255) break;
    if (keep) {
      out.append(title, i, n);
    } else {
      out.push_back('?');  // one for a control character or a stray byte
    }
    i += n;
  }
  return out;
}

// The sheet in the options lpoptions prints for the default destination: the
// user's own "PageSize=..." first, then "media=..." (the user's or the queue's).
bool sheet_in_options(std::string_view options, Sheet* sheet) {
  for (const char* key : {"PageSize=", "media="}) {
    for (size_t at = 0; (at = options.find(key, at)) != std::string_view::npos;) {
      bool token_start = at == 0 || options[at - 1] == ' ';
      at += strlen(key);
      if (!token_start) continue;
      std::string_view value = options.substr(at, options.find_first_of(" \n", at) - at);
      while (!value.empty() && (value.front() == '\'' || value.front() == '"')) {
        value.remove_prefix(1);
      }
      while (!value.empty() && (value.back() == '\'' || value.back() == '"'))
        value.remove_suffix(1);
      while (!value.empty()) {
        size_t comma = value.find(',');
        if (parse_sheet(value.substr(0, comma), sheet)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
      }
    }
  }
  return false;
}

// The default destination's sheet, asked of `lpoptions`; false when it cannot tell.
bool default_sheet(Sheet* sheet) {
  if (!on_path("lpoptions")) return false;
  int out = memory_file("quillmate-lpoptions");
  if (out < 0) return false;
  char* argv[] = {const_cast<char*>("lpoptions"), nullptr};
  pid_t pid;
  if (!spawn(argv, nullptr, -1, out, -1, &pid)) {
    ::close(out);
    return false;
  }
  remember(pid);
  int status = 0;
  if (!wait_child(pid, kMediaQueryMs, &status)) {
    bool reaped = false;
    end_process_group(pid, &status, &reaped);
    status = -1;
  }
  forget(pid);
  std::string text = read_memory_file(out, 64 * 1024);
  ::close(out);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return sheet_in_options(text, sheet);
}

// The lp command line of a CUPS text job.
std::vector<std::string> lp_arguments() {
  std::vector<std::string> args = {"lp"};
  std::string title = clean_title(job_info_given ? job_info.title : std::string());
  args.insert(args.end(), {"-t", title.empty() ? "quillmate" : title});
  args.insert(args.end(), {"-o", "document-format=text/plain"});
  if (!job_info_given || (job_info.page_lines == 0 && job_info.columns == 0)) return args;
  Sheet sheet{595, 792};  // not known: A4's width and Letter's height fit both
  default_sheet(&sheet);
  const SheetLayout layout = text_sheet_layout(sheet, job_info.page_lines, job_info.columns);
  char value[64];
  if (layout.lpi != 0) {
    snprintf(value, sizeof value, "lpi=%.4f", layout.lpi);
    args.insert(args.end(), {"-o", value});
  }
  if (layout.cpi != 0) {
    snprintf(value, sizeof value, "cpi=%.4f", layout.cpi);
    args.insert(args.end(), {"-o", value});
  }
  const double margins[] = {layout.top, layout.bottom, layout.left, layout.right};
  int side = 0;
  for (const char* name : {"top", "bottom", "left", "right"}) {
    snprintf(value, sizeof value, "page-%s=%.0f", name, margins[side++]);
    args.insert(args.end(), {"-o", value});
  }
  return args;
}

}  // namespace

void printer_set_stall_limit_ms(int ms) { stall_limit_ms = ms; }

void printer_pass_errors(bool pass) { pass_errors = pass; }

void printer_kill_jobs() noexcept {
  for (const auto& slot : live) {
    if (slot > 0) kill(-pid_t(slot), SIGKILL);  // each leads a session of its own
  }
}

void printer_job_info(const PrinterJobInfo& info) {
  job_info = info;
  job_info_given = true;
  ++job_info_count;
}

std::string printer_title_for(const char* dos_path) {
  char host[4096];
  bool resolved = host_path(dos_path, host, sizeof host);
  std::string_view name = resolved ? host : dos_path;
  size_t sep = name.find_last_of(resolved ? "/" : "\\/:");
  if (sep != std::string_view::npos) name.remove_prefix(sep + 1);
  return std::string(name);
}

std::string printer_failure_text() { return failure_text; }

std::string printer_failure_reason() { return failure_reason; }

void printer_set_failure(const std::string& reason) {
  failure_reason = reason;
  failure_text = screen_line(reason);
}

void printer_set_ending(bool ending) { program_ending = ending; }

int printer_port_of(const char* dos_path) {
  std::string_view p(dos_path);
  if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);
  size_t sep = p.find_last_of("\\/");
  if (sep != std::string_view::npos) p.remove_prefix(sep + 1);
  if (!p.empty() && p.back() == ':') p.remove_suffix(1);
  // Compared in place: most names are no port, and this runs at every open.
  auto is = [p](std::string_view port) {
    if (p.size() != port.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
      if (toupper(static_cast<unsigned char>(p[i])) != port[i]) return false;
    }
    return true;
  };
  if (is("LPT1") || is("PRN")) return 1;
  if (is("LPT2")) return 2;
  return 0;
}

bool PrinterJob::port_lays_out_sheets(int port) {
  const char* setting = getenv(port == 2 ? "QUILLPT2" : "QUILLPT1");
  return setting != nullptr && std::strncmp(setting, "pdf:", 4) == 0;
}

std::unique_ptr<PrinterJob> PrinterJob::open_pdf(const std::string& host_path, bool keep_empty,
                                                 uint16_t* error) {
  failure_text.clear();
  failure_reason.clear();
  std::unique_ptr<PrinterJob> job(new PrinterJob);
  job->kind_ = Kind::kPdf;
  job->command_ = host_path;
  job->pdf_ = std::make_unique<PdfPrinter>(host_path, keep_empty);
  job->pdf_info_seen_ = job_info_count;
  if (!job->pdf_->start()) {
    job->note_failure();
    job->closed_ = true;
    *error = kDosAccessDenied;
    return nullptr;
  }
  return job;
}

std::unique_ptr<PrinterJob> PrinterJob::open(int port, uint16_t* error) {
  failure_text.clear();
  failure_reason.clear();
  const char* setting = getenv(port == 2 ? "QUILLPT2" : "QUILLPT1");
  std::unique_ptr<PrinterJob> job(new PrinterJob);
  if (port_lays_out_sheets(port)) {
    // The file is looked at when the job prints: the port opens at every menu.
    job->kind_ = Kind::kPdf;
    job->command_ = setting + 4;
    job->pdf_ = std::make_unique<PdfPrinter>(job->command_, false);
    job->pdf_info_seen_ = job_info_count;
  } else if (setting == nullptr || *setting == '\0') {
    if (!on_path("lp")) {
      failure_text = "lp is not installed (the CUPS client)";
      *error = kDosFileNotFound;
      return nullptr;
    }
    job->kind_ = Kind::kLp;
  } else if (setting[0] == '|') {
    job->kind_ = Kind::kCommand;
    job->command_ = setting + 1;
  } else {
    // A device is never created: an unplugged printer must fail, not become a file.
    int create = std::strncmp(setting, "/dev/", 5) == 0 ? 0 : O_CREAT;
    int fd =
        ::open(setting, O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | create, 0666);
    if (fd < 0) {
      failure_text = screen_line(std::string(setting) + ": " + strerror(errno));
      *error = kDosAccessDenied;
      return nullptr;
    }
    // Left non-blocking: a device or FIFO that takes nothing then counts as a
    // stall (below) instead of freezing the program.
    job->kind_ = Kind::kPath;
    job->fd_ = fd;
  }
  return job;
}

PrinterJob::~PrinterJob() {
  if (!closed_) close();
}

bool PrinterJob::start(uint16_t* error) {
  if (holding_) return true;
  if (kind_ == Kind::kLp && !job_info_given) {
    holding_ = true;  // the bytes wait for the job's name and geometry
    return true;
  }
  if (!launch()) {
    *error = kDosAccessDenied;
    return false;
  }
  return true;
}

bool PrinterJob::launch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    reason_ = "No pipe for the printer: too many open files";
    return false;
  }
  // The command's errors are kept for the message, or go to the program's own
  // standard error where no screen is spoiled by them.
  if (!pass_errors) err_fd_ = memory_file("quillmate-printer-errors");
  int err = pass_errors ? 2 : err_fd_;
  bool ok;
  if (kind_ == Kind::kLp) {
    std::vector<std::string> args = lp_arguments();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ok = spawn(argv.data(), nullptr, fds[0], -1, err, &pid_);
  } else {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), command_.data(), nullptr};
    ok = spawn(argv, "/bin/sh", fds[0], -1, err, &pid_);
  }
  if (!ok) {
    ::close(fds[0]);
    ::close(fds[1]);
    reason_ = kind_ == Kind::kLp ? "lp could not be started" : "/bin/sh could not be started";
    return false;
  }
  // The read end stays open here too: what the command leaves unread when it
  // ends can then be told at the close (a command that never reads, as `true`).
  read_fd_ = fds[0];
  fd_ = fds[1];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  remember(pid_);
  return true;
}

bool PrinterJob::child_gone() {
  if (pid_ < 0) return true;
  if (reaped_) return true;
  pid_t r = waitpid(pid_, &status_, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
  } else if (r < 0 && errno == ECHILD) {
    reaped_ = true;  // reaped elsewhere (SIGCHLD ignored): the status is not known
    status_ = 0;
  }
  return reaped_;
}

void PrinterJob::end_group() {
  if (pid_ >= 0) end_process_group(pid_, &status_, &reaped_);
}

bool PrinterJob::send(const char* data, size_t n) {
  if (holding_) {
    if (!job_info_given && held_.size() + n <= kMaxHeld) {
      held_.append(data, n);
      return true;
    }
    holding_ = false;
    if (!launch()) return false;
    std::string held = std::move(held_);
    held_.clear();
    held.append(data, n);
    return send_now(held.data(), held.size(), true);
  }
  if (!pending_.empty()) {  // bytes still waiting for the printer go first
    pending_.append(data, n);
    return resume();
  }
  return send_now(data, n, true);
}

bool PrinterJob::resume() {
  std::string rest = std::move(pending_);
  pending_.clear();
  return send_now(rest.data(), rest.size(), true);
}

bool PrinterJob::send_now(const char* data, size_t n, bool for_input) {
  // SIGPIPE is held back while writing, so a command that stopped reading fails
  // the write instead of ending the program.
  sigset_t pipe_set, old, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  bool ok = true, broken = false;
  size_t off = 0;
  if (kind_ != Kind::kPath && n > 0 && child_gone()) {
    ended_early_ = true;  // it exited with its job not taken
    ok = false;
    off = n;
  }
  while (off < n) {
    ssize_t w = ::write(fd_, data + off, n - off);
    if (w > 0) {
      off += static_cast<size_t>(w);
      stalled_ms_ = 0;
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (kind_ != Kind::kPath && child_gone()) {
        ended_early_ = true;  // exited while something else still holds the pipe
        ok = false;
        break;
      }
      // The printer takes nothing for now: the program shows its screen and
      // takes keys meanwhile, and a key (one typed before, too) ends the wait
      // when the caller asked.
      const int64_t from = now_ms();
      const bool input = (for_input && keyboard::pending() != 0) ||
                         frontend::wait_device(fd_, POLLOUT, kPipePollMs);
      stalled_ms_ += now_ms() - from;
      if (stalled_ms_ >= stall_limit_ms) {
        ok = false;  // takes nothing: off line
        stalled_ = true;
        break;
      }
      if (input && for_input) {
        pending_.assign(data + off, n - off);
        break;
      }
    } else {
      broken = w < 0 && errno == EPIPE;
      if (broken && kind_ != Kind::kPath) ended_early_ = true;
      if (kind_ == Kind::kPath && w < 0) reason_ = strerror(errno);  // a device's error
      ok = false;
      break;
    }
  }
  if (broken && !was_pending) {
    timespec zero{0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

bool PrinterJob::pdf_ready(uint16_t* error) {
  *error = kDosAccessDenied;
  if (failed_ || closed_) return false;
  if (pdf_info_seen_ != job_info_count && job_info_given) {
    pdf_info_seen_ = job_info_count;
    pdf_->copy_begins(job_info.page_lines, job_info.columns, job_info.title);
  }
  if (pdf_->start()) return true;
  failed_ = true;
  return false;
}

void PrinterJob::sheet_end(bool next_page) {
  uint16_t error;
  if (kind_ == Kind::kPdf && pdf_ready(&error)) pdf_->sheet_end(next_page);
}

bool PrinterJob::write(const void* buf, uint32_t count, uint16_t* error) {
  *error = kDosAccessDenied;
  if (cancelled_) return true;  // the user ended the job: what follows goes nowhere
  if (failed_ || closed_) return false;
  if (count == 0) return true;
  if (kind_ == Kind::kPdf) {
    if (!pdf_ready(error) || !pdf_->write(static_cast<const char*>(buf), count)) failed_ = true;
    return !failed_;
  }
  if (fd_ < 0 && !start(error)) {
    failed_ = true;
    return false;
  }
  const char* data = static_cast<const char*>(buf);
  bool ok;
  if (kind_ == Kind::kLp && !text_utf8_) {
    std::string text = cp437_to_utf8(std::string_view(data, count), false);
    ok = send(text.data(), text.size());
  } else if (kind_ != Kind::kLp && text_utf8_) {
    std::string text;
    to_cp437_.convert(std::string_view(data, count), &text);
    ok = send(text.data(), text.size());
  } else {
    ok = send(data, count);
  }
  if (!ok) failed_ = true;
  return ok;
}

void PrinterJob::set_text_utf8(bool utf8) {
  if (pdf_) pdf_->set_text_utf8(utf8);
  if (utf8 == text_utf8_) return;
  // A sequence left open by the last write goes out as it came.
  std::string rest;
  to_cp437_.finish(&rest);
  if (!rest.empty() && fd_ >= 0 && !failed_ && !send(rest.data(), rest.size())) failed_ = true;
  text_utf8_ = utf8;
}

bool PrinterJob::busy() const { return !pending_.empty() && !failed_ && !cancelled_; }

bool PrinterJob::go_on() {
  if (cancelled_) return true;
  if (failed_ || pending_.empty()) return !failed_;
  if (!resume()) failed_ = true;
  return !failed_;
}

void PrinterJob::drop_waiting() { pending_.clear(); }

void PrinterJob::cancel() {
  if (closed_ || cancelled_) return;
  cancelled_ = true;
  pending_.clear();
  held_.clear();
  holding_ = false;
  // Ended before its input ends, the command takes nothing it has as a job (lp
  // cancels its submission); only then is the pipe closed.
  if (pid_ >= 0) {
    end_group();
    forget(pid_);
  }
  for (int* fd : {&fd_, &read_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// Waits until `until` for the command to exit, in the front end's device wait:
// the screen shown, keys and signals taken meanwhile. With `for_input` a key or
// a click ends the wait too (*input set). True when the command exited.
bool PrinterJob::wait_exit(int64_t until, bool for_input, bool* input) {
  int pidfd = -1;
#ifdef SYS_pidfd_open
  pidfd = int(syscall(SYS_pidfd_open, pid_, 0));
#endif
  while (!child_gone()) {
    const int64_t left = until - now_ms();
    if (left <= 0) break;
    if (for_input && keyboard::pending() != 0) {  // a key typed before the wait
      *input = true;
      break;
    }
    const int step = pidfd >= 0 ? kPipePollMs : 20;  // without a pidfd, a look every 20 ms
    if (frontend::wait_device(pidfd, POLLIN, int(left < step ? left : step)) && for_input) {
      *input = true;
      break;
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return reaped_;
}

// The end of the job's input: the command has until the deadline to finish.
void PrinterJob::end_input() {
  if (fd_ < 0) return;
  if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
  fd_ = -1;
  finish_until_ = now_ms() + (program_ending ? kEndingWaitMs : kCloseWaitMs);
}

bool PrinterJob::finish() {
  if (closed_ || cancelled_ || failed_ || holding_ || !pending_.empty() || pid_ < 0) return true;
  end_input();
  bool input = false;
  wait_exit(finish_until_, true, &input);
  return !input;
}

bool PrinterJob::close() {
  if (closed_) return !failed_;
  if (cancelled_) {
    closed_ = true;
    job_info_given = false;
    return true;
  }
  closed_ = true;
  job_info_given = false;  // the info was this job's
  if (program_ending) {
    // The program ends in the middle of the job (its command is being ended):
    // what it has not sent stays unsent, and a held job never starts.
    holding_ = false;
    held_.clear();
    pending_.clear();
  }
  set_text_utf8(false);
  if (kind_ == Kind::kPdf) {
    // A job cut short by the program's end leaves no PDF.
    if (!failed_ && (program_ending || !pdf_->close())) failed_ = true;
    if (failed_ && !program_ending) note_failure();
    pdf_.reset();  // what is not finished is removed
    return !failed_;
  }
  if (holding_) {
    // Closed before the info came: the held bytes go now, as they are.
    holding_ = false;
    std::string held = std::move(held_);
    if (!launch() || !send_now(held.data(), held.size(), false)) failed_ = true;
  }
  if (!pending_.empty() && !failed_) {
    std::string rest = std::move(pending_);
    pending_.clear();
    if (!send_now(rest.data(), rest.size(), false)) failed_ = true;
  }
  end_input();
  if (pid_ >= 0) {
    // The end of input ends the job: a command that takes it all and exits is
    // waited for. One that failed, or does not finish, is ended with its group,
    // as is anything it left running.
    if (!failed_) {
      if (program_ending) finish_until_ = std::min(finish_until_, now_ms() + kEndingWaitMs);
      if (!wait_exit(finish_until_, false, nullptr)) {
        failed_ = true;
        if (reason_.empty()) reason_ = "The printer command did not finish";
      }
    }
    bool exited = reaped_;
    // Bytes left in the pipe: the command ended without taking all of its job.
    int unread = 0;
    if (exited && read_fd_ >= 0 && ioctl(read_fd_, FIONREAD, &unread) == 0 && unread > 0) {
      ended_early_ = true;
      failed_ = true;
    }
    end_group();
    forget(pid_);
    if (!exited || !WIFEXITED(status_) || WEXITSTATUS(status_) != 0) failed_ = true;
  }
  if (read_fd_ >= 0) ::close(read_fd_);
  read_fd_ = -1;
  if (failed_) note_failure();
  if (err_fd_ >= 0) ::close(err_fd_);
  err_fd_ = -1;
  return !failed_;
}

// Why the job failed, for the program's message: the command's own first line
// of errors, else the platform's words.
void PrinterJob::note_failure() {
  if (kind_ == Kind::kPdf) {
    failure_reason = pdf_->reason();
    failure_text = screen_line(command_ + ": " + failure_reason);
    return;
  }
  std::string said = screen_line(read_memory_file(err_fd_, 4096));
  if (said.empty() && stalled_) {
    said = "The printer took nothing for " + std::to_string(stall_limit_ms / 1000) + " seconds";
  }
  if (said.empty()) said = screen_line(reason_);
  const std::string command = kind_ == Kind::kLp ? "lp" : "The printer command";
  if (said.empty() && reaped_ && pid_ >= 0 && WIFEXITED(status_) && WEXITSTATUS(status_) != 0) {
    said = command + " exited with status " + std::to_string(WEXITSTATUS(status_));
  }
  if (said.empty() && ended_early_) said = command + " ended before it took the job";
  failure_text = said;
  failure_reason = said;
}

}  // namespace pc
