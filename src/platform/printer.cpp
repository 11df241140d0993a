// The printer ports: a CUPS text job through `lp`, a pipe to the user's command,
// or a device or file path.
#include "platform/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"

extern char** environ;

namespace pc {
namespace {

// How long a closing job may take to finish before the program stops waiting
// (the command then runs on; it is reaped later).
constexpr int kCloseWaitMs = 60'000;
constexpr int kFailedCloseWaitMs = 1'000;
// How often a write blocked on a full pipe looks whether the command is gone.
constexpr int kPipePollMs = 200;
int stall_limit_ms = 30'000;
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

std::vector<pid_t>& abandoned() {
  static std::vector<pid_t> pids;
  return pids;
}

void reap_abandoned() {
  auto& pids = abandoned();
  for (size_t i = 0; i < pids.size();) {
    int status;
    if (waitpid(pids[i], &status, WNOHANG) != 0) {
      forget(pids[i]);
      pids[i] = pids.back();
      pids.pop_back();
    } else {
      ++i;
    }
  }
}

bool lp_on_path() {
  const char* path = getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t end = dirs.find(':');
    std::string dir(dirs.substr(0, end));
    std::string file = (dir.empty() ? std::string(".") : dir) + "/lp";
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

}  // namespace

void printer_set_stall_limit_ms(int ms) { stall_limit_ms = ms; }

void printer_pass_errors(bool pass) { pass_errors = pass; }

void printer_kill_jobs() noexcept {
  for (const auto& slot : live) {
    if (slot > 0) kill(-pid_t(slot), SIGKILL);  // each leads a session of its own
  }
}

int printer_port_of(const char* dos_path) {
  std::string_view p(dos_path);
  if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);
  size_t sep = p.find_last_of("\\/");
  if (sep != std::string_view::npos) p.remove_prefix(sep + 1);
  if (!p.empty() && p.back() == ':') p.remove_suffix(1);
  std::string name;
  for (char c : p) name.push_back(static_cast<char>(toupper(static_cast<unsigned char>(c))));
  if (name == "LPT1" || name == "PRN") return 1;
  if (name == "LPT2") return 2;
  return 0;
}

std::unique_ptr<PrinterJob> PrinterJob::open(int port, uint16_t* error) {
  reap_abandoned();
  const char* setting = getenv(port == 2 ? "QUILLPT2" : "QUILLPT1");
  std::unique_ptr<PrinterJob> job(new PrinterJob);
  if (setting == nullptr || *setting == '\0') {
    if (!lp_on_path()) {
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
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = kDosTooManyOpenFiles;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // The command's output would land on the program's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!pass_errors) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Its own session: no controlling terminal, so it cannot touch the screen or
  // take the program's keys.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  int rc;
  if (kind_ == Kind::kLp) {
    char* argv[] = {const_cast<char*>("lp"), const_cast<char*>("-o"),
                    const_cast<char*>("document-format=text/plain"), nullptr};
    rc = posix_spawnp(&pid_, "lp", &actions, &attr, argv, environ);
  } else {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), command_.data(), nullptr};
    rc = posix_spawn(&pid_, "/bin/sh", &actions, &attr, argv, environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    pid_ = -1;
    *error = kDosAccessDenied;
    return false;
  }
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
  if (reaped_) forget(pid_);
  return reaped_;
}

bool PrinterJob::send(const char* data, size_t n) {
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
  int stalled_ms = 0;  // since the printer last took a byte
  while (off < n) {
    ssize_t w = ::write(fd_, data + off, n - off);
    if (w > 0) {
      off += static_cast<size_t>(w);
      stalled_ms = 0;
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kPipePollMs) == 0) {
        if (kind_ != Kind::kPath && child_gone()) {
          ok = false;  // exited while something else still holds the pipe
          break;
        }
        stalled_ms += kPipePollMs;
        if (stalled_ms >= stall_limit_ms) {
          ok = false;  // takes nothing: off line
          break;
        }
      }
    } else {
      broken = w < 0 && errno == EPIPE;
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

bool PrinterJob::write(const void* buf, uint32_t count, uint16_t* error) {
  *error = kDosAccessDenied;
  if (failed_ || closed_) return false;
  if (count == 0) return true;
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
  if (utf8 == text_utf8_) return;
  // A sequence left open by the last write goes out as it came.
  std::string rest;
  to_cp437_.finish(&rest);
  if (!rest.empty() && fd_ >= 0 && !failed_ && !send(rest.data(), rest.size())) failed_ = true;
  text_utf8_ = utf8;
}

bool PrinterJob::close() {
  if (closed_) return !failed_;
  set_text_utf8(false);
  closed_ = true;
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) failed_ = true;
  fd_ = -1;
  if (pid_ < 0) return !failed_;
  // The end of input ends the job; wait for the command, a little longer each time.
  for (int waited = 0, step = 1; !child_gone(); waited += step, step = step < 20 ? step * 2 : 20) {
    // A job that already failed (a command that stopped reading) is not waited
    // for long: the user is told at once; the command is reaped later.
    if (waited >= (failed_ ? kFailedCloseWaitMs : kCloseWaitMs)) {
      abandoned().push_back(pid_);
      return false;
    }
    sleep_ms(step);
  }
  if (!WIFEXITED(status_) || WEXITSTATUS(status_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace pc
