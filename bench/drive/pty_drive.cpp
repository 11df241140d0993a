// Times whole processes for the side-by-side benchmarks.
//
//   quil_pty_drive [options] -- PROGRAM [ARG ...]
//
// Runs PROGRAM on a pseudo-terminal of its own (80 x 25 unless --size says
// otherwise), as its controlling terminal, and reads everything it writes.
// Prints "start_ms N": from just before the fork to the last byte of the first
// screen (the output once --ready TEXT has appeared and the terminal has then
// stayed quiet for --quiet milliseconds). Each --keys is then sent in turn and
// the screen let settle; with --go the bytes are sent and "go_ms N" is
// the time from that write until --closed PATH is closed after writing
// (inotify), or without --closed until the last byte of the screen that
// answers (with --expect TEXT: the last byte once TEXT has appeared, so a
// notice drawn before the answer does not end the wait). "peak_kb N" is the
// program's peak resident memory; it is then ended with SIGTERM.
//
//   quil_pty_drive --plain [--out FILE] -- PROGRAM [ARG ...]
//
// Runs PROGRAM with stdout to FILE (default /dev/null) and prints "run_ms N",
// fork to exit, so the other tool is timed the same way as a whole process.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "quil_pty_drive: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

// C-style escapes: \r \n \t \e \\ \xHH.
std::string unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s != '\\' || s[1] == '\0') {
      out += *s;
      continue;
    }
    ++s;
    switch (*s) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 'x': {
        char hex[3] = {s[1], s[1] ? s[2] : '\0', '\0'};
        out += char(std::strtol(hex, nullptr, 16));
        s += 2;
        break;
      }
      default:
        out += *s;
    }
  }
  return out;
}

struct Options {
  int cols = 80, rows = 25;
  std::string ready;
  std::vector<std::string> keys;  // each sent once the screen before has settled
  std::string go;
  std::string closed;
  std::string expect;
  std::string out = "/dev/null";
  std::string dump;  // every byte the program wrote, for a look at what it drew
  int quiet_ms = 60;
  int timeout_s = 120;
  bool plain = false;
  char** argv = nullptr;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: quil_pty_drive [--size CxR] [--ready TEXT] [--keys BYTES] [--go BYTES]\n"
               "         [--closed PATH] [--expect TEXT] [--quiet MS] [--timeout S] [--dump FILE]\n"
               "         -- PROGRAM [ARG ...]\n"
               "       quil_pty_drive --plain [--out FILE] -- PROGRAM [ARG ...]\n");
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--size") {
      if (std::sscanf(next(), "%dx%d", &o.cols, &o.rows) != 2) usage();
    } else if (a == "--ready") {
      o.ready = next();
    } else if (a == "--keys") {
      o.keys.push_back(unescape(next()));
    } else if (a == "--go") {
      o.go = unescape(next());
    } else if (a == "--closed") {
      o.closed = next();
    } else if (a == "--expect") {
      o.expect = next();
    } else if (a == "--dump") {
      o.dump = next();
    } else if (a == "--out") {
      o.out = next();
    } else if (a == "--quiet") {
      o.quiet_ms = std::atoi(next());
    } else if (a == "--timeout") {
      o.timeout_s = std::atoi(next());
    } else if (a == "--plain") {
      o.plain = true;
    } else {
      usage();
    }
  }
  if (i >= argc) usage();
  o.argv = argv + i;
  return o;
}

int run_plain(const Options& o) {
  int out = open(o.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) die(o.out.c_str());
  double t0 = now_ms();
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    dup2(out, 1);
    execvp(o.argv[0], o.argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  double t1 = now_ms();
  close(out);
  std::printf("run_ms %.2f\n", t1 - t0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The terminal side of the program: reads what it writes, remembering when the
// last byte came.
struct Pty {
  int fd = -1;
  FILE* dump = nullptr;
  std::string seen;  // output since the last reset
  double last_byte = 0;
  bool eof = false;

  // Reads for up to `ms` milliseconds; true when something came.
  bool read_some(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      eof = true;
      return false;
    }
    last_byte = now_ms();
    if (dump) std::fwrite(buf, 1, size_t(n), dump);
    seen.append(buf, size_t(n));
    if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - 4096);
    return true;
  }
  // Reads until `text` has appeared (when given) and then nothing came for
  // quiet_ms; false on a timeout or when the program ended.
  bool settle(const std::string& text, int quiet_ms, double deadline) {
    bool found = text.empty() && !seen.empty();
    while (now_ms() < deadline && !eof) {
      if (!found && !text.empty() && seen.find(text) != std::string::npos) found = true;
      bool got = read_some(found ? quiet_ms : 50);
      if (found && !got) return true;
      if (!found && text.empty() && got) found = true;
    }
    return false;
  }
  void send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno != EINTR) die("write to the terminal");
      if (n > 0) done += size_t(n);
    }
  }
};

int run_pty(const Options& o) {
  winsize ws{};
  ws.ws_col = uint16_t(o.cols);
  ws.ws_row = uint16_t(o.rows);
  // The watch is set before the program starts, so no close can be missed.
  int watch = -1;
  std::string closed_dir, closed_name;
  if (!o.closed.empty()) {
    size_t slash = o.closed.rfind('/');
    closed_dir = slash == std::string::npos ? "." : o.closed.substr(0, slash);
    closed_name = slash == std::string::npos ? o.closed : o.closed.substr(slash + 1);
    watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, closed_dir.c_str(), IN_CLOSE_WRITE) < 0)
      die("inotify");
  }
  Pty t;
  if (!o.dump.empty() && !(t.dump = std::fopen(o.dump.c_str(), "w"))) die(o.dump.c_str());
  double t0 = now_ms();
  pid_t pid = forkpty(&t.fd, nullptr, nullptr, &ws);
  if (pid < 0) die("forkpty");
  if (pid == 0) {
    execvp(o.argv[0], o.argv);
    _exit(127);
  }
  const double deadline = t0 + o.timeout_s * 1e3;
  int rc = 0;
  if (!t.settle(o.ready, o.quiet_ms, deadline)) {
    std::fprintf(stderr, "quil_pty_drive: the first screen never settled\n");
    rc = 1;
  } else {
    std::printf("start_ms %.2f\n", t.last_byte - t0);
    for (const std::string& k : o.keys) {
      t.seen.clear();
      t.send(k);
      t.settle("", o.quiet_ms, deadline);
    }
    if (!o.go.empty()) {
      t.seen.clear();
      char ev[4096];
      while (watch >= 0 && read(watch, ev, sizeof ev) > 0) {
      }
      double g0 = now_ms();
      t.send(o.go);
      if (watch >= 0) {
        double closed_at = -1;
        while (closed_at < 0 && now_ms() < deadline && !t.eof) {
          pollfd p[2] = {{t.fd, POLLIN, 0}, {watch, POLLIN, 0}};
          if (poll(p, 2, 100) <= 0) continue;
          if (p[1].revents & POLLIN) {
            double at = now_ms();
            ssize_t n = read(watch, ev, sizeof ev);
            for (ssize_t k = 0; k < n;) {
              auto* e = reinterpret_cast<inotify_event*>(ev + k);
              if (e->len > 0 && closed_name == e->name) closed_at = at;
              k += ssize_t(sizeof(inotify_event) + e->len);
            }
          }
          if (p[0].revents & (POLLIN | POLLHUP)) t.read_some(0);
        }
        if (closed_at < 0) {
          std::fprintf(stderr, "quil_pty_drive: %s was never closed\n", o.closed.c_str());
          rc = 1;
        } else {
          std::printf("go_ms %.2f\n", closed_at - g0);
        }
      } else if (t.settle(o.expect, o.quiet_ms, deadline)) {
        std::printf("go_ms %.2f\n", t.last_byte - g0);
      } else {
        rc = 1;
      }
    }
  }
  // The program's peak memory, read before it is ended.
  char status_path[64];
  std::snprintf(status_path, sizeof status_path, "/proc/%d/status", int(pid));
  if (FILE* f = std::fopen(status_path, "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM:", 6) == 0) std::printf("peak_kb %ld\n", std::atol(line + 6));
    std::fclose(f);
  }
  kill(pid, SIGTERM);
  // Drain the terminal while the program restores it and ends.
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    t.read_some(10);
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      break;
    }
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (t.dump) std::fclose(t.dump);
  std::fflush(stdout);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  return o.plain ? run_plain(o) : run_pty(o);
}
