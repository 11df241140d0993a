// Inputs bound to a DOS name, the batch output stream, and host path checks.
#include "platform/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos_internal.h"
#include "platform/printer_job.h"
#include "platform/short_names.h"

namespace pc {
namespace {

constexpr size_t kSpoolBlock = 64 * 1024;  // bytes

struct Binding {
  bool active = false;
  std::string name;  // the DOS name it answers to
  std::string host;  // its host path; empty for standard input
  int fd = -1;       // owned; -1 once a one-read input was handed out
  bool seekable = false;
  off_t start = 0;  // where each read begins
  bool stamp_now = false;
};
Binding bound;

std::string Reason(int error) { return std::strerror(error); }

// A copy of a pipe in an unnamed temporary file, so that it can be read again.
int Spool(int from, std::string* reason) {
  const char* dir = getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    *reason = std::string("cannot keep a copy in ") + dir + ": " + Reason(errno);
    return -1;
  }
  char buf[kSpoolBlock];
  for (;;) {
    ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = Reason(errno);
      ::close(fd);
      return -1;
    }
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(fd, buf + off, size_t(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        *reason =
            std::string("cannot keep a copy in ") + dir + ": " + Reason(w < 0 ? errno : ENOSPC);
        ::close(fd);
        return -1;
      }
      off += w;
    }
  }
  return fd;
}

// Takes over `fd` as the bound input; false (fd closed) with the reason.
bool Bind(int fd, const std::string& name, const std::string& host, bool stamp_now, bool rereadable,
          std::string* reason) {
  unbind_input();
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *reason = Reason(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *reason = Reason(EISDIR);
    ::close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  off_t at = S_ISREG(st.st_mode) ? lseek(fd, 0, SEEK_CUR) : -1;
  if (at < 0 && rereadable) {
    int copy = Spool(fd, reason);
    ::close(fd);
    if (copy < 0) return false;
    fd = copy;
    at = 0;
  }
  bound.active = true;
  bound.name = name;
  bound.host = host;
  bound.fd = fd;
  bound.seekable = at >= 0;
  bound.start = at < 0 ? 0 : at;
  bound.stamp_now = stamp_now;
  return true;
}

bool SameName(const char* path) {
  if (!bound.active) return false;
  return strcasecmp(path, bound.name.c_str()) == 0;
}

}  // namespace

namespace dosfs {

bool open_bound_input(const char* path, int* fd, bool* stamp_now) {
  if (!SameName(path)) return false;
  *stamp_now = bound.stamp_now;
  *fd = -1;
  if (bound.fd < 0) {
    fail(kDosFileNotFound);  // a pipe read once is used up
  } else if (!bound.seekable) {
    *fd = bound.fd;
    bound.fd = -1;
  } else {
    *fd = fcntl(bound.fd, F_DUPFD_CLOEXEC, 0);
    // A duplicate shares the file position: every open starts where the input does.
    if (*fd < 0 || lseek(*fd, bound.start, SEEK_SET) < 0) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
      fail_errno(errno);
    }
  }
  return true;
}

bool is_bound_input(const char* path) { return SameName(path); }

bool bound_host_path(const char* path, std::string* host) {
  if (!SameName(path) || bound.host.empty()) return false;
  *host = bound.host;
  return true;
}

}  // namespace dosfs

bool bind_input_file(const std::string& host_path, bool rereadable, std::string* dos_name,
                     std::string* reason) {
  // Non-blocking, so a FIFO without a writer cannot hang the open.
  int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *reason = Reason(errno);
    return false;
  }
  // The name the file list would show for it.
  std::string dir = ".", leaf = host_path;
  size_t slash = host_path.find_last_of('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : host_path.substr(0, slash);
    leaf = host_path.substr(slash + 1);
  }
  if (leaf.empty() || leaf == "." || leaf == "..") {
    ::close(fd);
    *reason = Reason(EISDIR);
    return false;
  }
  *dos_name = dosfs::short_name_in(dir, leaf);
  return Bind(fd, *dos_name, host_path, false, rereadable, reason);
}

bool bind_standard_input(const std::string& dos_name, bool rereadable, std::string* reason) {
  int fd = fcntl(0, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    *reason = Reason(errno);
    return false;
  }
  return Bind(fd, dos_name, "", true, rereadable, reason);
}

void unbind_input() {
  if (bound.fd >= 0) ::close(bound.fd);
  bound = Binding{};
}

bool open_output(const std::string& host_path, uint16_t* handle, std::string* reason,
                 bool* regular) {
  int fd = host_path == "-" ? fcntl(1, F_DUPFD_CLOEXEC, 0)
                            : ::open(host_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *reason = Reason(errno);
    return false;
  }
  if (regular != nullptr) {
    struct stat st;
    *regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  }
  if (!dosfs::adopt_host_fd(fd, false, false, handle)) {
    *reason = "too many open files";
    return false;
  }
  return true;
}

bool open_pdf_output(const std::string& host_path, uint16_t* handle, std::string* reason) {
  if (dosfs::open_pdf_output(host_path, true, handle)) return true;
  *reason = printer_failure_reason();
  if (reason->empty()) *reason = "too many open files";
  return false;
}

bool same_host_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool is_host_directory(const std::string& host_path, std::string* reason) {
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) {
    *reason = Reason(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *reason = Reason(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace pc
