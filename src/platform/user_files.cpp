// The settings file's host path, reading it and replacing it whole through a
// temporary file and a rename, with the owner checks that keep other users'
// files and links out, and the user's settings directory.
#include "platform/user_files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/environment.h"
#include "platform/short_names.h"
#include "platform/staged_file.h"

namespace pc {
namespace {

using namespace dosfs;

int write_fault = 0;
std::string failure;  // why the last call failed, in the host's words

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool fail_host(int error) {
  failure = std::strerror(error);
  return fail(error == ENOSPC || error == EDQUOT ? uint16_t(kDosDiskFull) : from_errno(error));
}

// A refusal of the owner checks: access denied, and why.
bool refuse(const char* why) {
  failure = why;
  return fail(kDosAccessDenied);
}

bool is_dir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string& dir, const std::string& name) {
  return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name;
}

// The host path of a DOS path whose last names may not exist: the longest part
// that resolves, then the rest of the names as given.
bool host_of(const std::string& dos, std::string* host) {
  Resolved r;
  if (resolve(dos.c_str(), Want::kMaybeNew, &r)) {
    *host = r.host;
    return true;
  }
  if (last_error == kDosInvalidDrive) return false;
  const size_t floor = dos.size() >= 2 && dos[1] == ':' ? 2 : 0;
  size_t end = dos.size();
  while (end > floor && is_separator(dos[end - 1])) --end;
  size_t start = end;
  while (start > floor && !is_separator(dos[start - 1])) --start;
  if (start == end) return false;  // a root that does not resolve
  std::string parent = dos.substr(0, start);
  if (parent.size() == floor) parent += '.';
  std::string up;
  if (!host_of(parent, &up)) return false;
  *host = join(up, cp437_to_utf8(std::string_view(dos).substr(start, end - start), false));
  return true;
}

bool valid_utf8(const std::string& text) {
  char32_t c;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    n = uint8_t(text[i]) < 0x80 ? 1 : utf8_decode(text.data() + i, text.size() - i, &c);
    if (n == 0) return false;
  }
  return true;
}

std::string parent_of(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
}

// Whether someone other than the user (root aside) may change the entries of
// a directory.
bool others_can_write(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return true;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != geteuid() && st.st_uid != 0);
}

// The file that a host path names, if it may be trusted (user_files.h): *target
// the file itself (a link's target), *st its status, *exists false when there
// is none yet.
bool trusted_file(const std::string& path, std::string* target, struct stat* st, bool* exists) {
  *target = path;
  *exists = false;
  struct stat lst;
  if (lstat(path.c_str(), &lst) != 0) return errno == ENOENT || fail_host(errno);
  const bool link = S_ISLNK(lst.st_mode);
  *st = lst;
  if (link) {
    if (lst.st_uid != geteuid()) return refuse("a link of another user");
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf) == nullptr || stat(buf, st) != 0) return fail_host(errno);
    *target = buf;
  }
  *exists = true;
  if (S_ISDIR(st->st_mode)) return fail_host(EISDIR);
  if (!S_ISREG(st->st_mode)) return refuse("not a regular file");
  if (st->st_uid != geteuid()) {
    if (link) return refuse("a link to another user's file");
    if (others_can_write(parent_of(*target))) {
      return refuse("another user's file in a shared directory");
    }
  }
  return true;
}

}  // namespace

void set_replace_write_fault(int error) { write_fault = error; }

bool replace_file(const char* host_path, const void* data, uint32_t size) {
  std::string target;
  struct stat st;
  bool exists = false;
  if (!trusted_file(host_path, &target, &st, &exists)) return false;
  if (exists && read_only(target, st)) {
    // The host's reason: a read-only file system, or no permission.
    return fail_host(access(target.c_str(), W_OK) != 0 ? errno : EACCES);
  }
  const size_t slash = target.find_last_of('/');
  const std::string dir = slash == 0 ? "/" : target.substr(0, slash);
  const std::string leaf = target.substr(slash + 1);
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return fail_host(errno);
  // Unnamed until complete, so that a kill leaves no file behind.
  StagedFile staged;
  bool unnamed = true;
  int error = 0;
  if (!stage_file(dir_fd, 0600, &unnamed, &staged, &error)) {
    ::close(dir_fd);
    return fail_host(error);
  }
  const int fd = staged.fd;

  // The new file gets the old one's permission bits and owner, or those a
  // create would give.
  if (exists) {
    fchmod(fd, st.st_mode & 0777);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only root may give a file away; the user's own file stays theirs anyway.
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }

  const char* p = static_cast<const char*>(data);
  for (uint32_t done = 0; done < size && error == 0;) {
    if (write_fault != 0) {
      error = write_fault;
      break;
    }
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n > 0) {
      done += uint32_t(n);
    } else if (n < 0 && errno != EINTR) {
      error = errno;
    }
  }
  if (error != 0) {
    drop_staged_file(&staged);
  } else if (commit_staged_file(&staged, leaf.c_str(), exists ? Naming::kReplace : Naming::kEither,
                                true, &error)) {
    fsync(dir_fd);  // the new name reaches the disk with its directory
  }
  ::close(dir_fd);
  if (error != 0) {
    invalidate_listing(dir);
    return fail_host(error);
  }
  invalidate_listing(dir);
  if (parent_of(host_path) != dir) invalidate_listing(parent_of(host_path));
  return true;
}

bool read_user_file(const char* host_path, void* data, uint32_t size, uint32_t* done) {
  *done = 0;
  std::string target;
  struct stat st;
  bool exists = false;
  if (!trusted_file(host_path, &target, &st, &exists)) return false;
  if (!exists) return fail_host(ENOENT);
  const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail_host(errno);
  // The file read is the one checked, not one put in its place since.
  struct stat opened;
  if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    ::close(fd);
    return refuse("the file changed while it was opened");
  }
  int error = 0;
  for (char* p = static_cast<char*>(data); *done < size;) {
    const ssize_t n = ::read(fd, p + *done, size - *done);
    if (n > 0) {
      *done += uint32_t(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  ::close(fd);
  return error == 0 || fail_host(error);
}

const char* user_file_failure() {
  static std::string text;
  text = process::to_dos_text(failure);
  return text.c_str();
}

bool user_file_path(const char* path, char* host_path, uint32_t size) {
  std::string host;
  if (std::isalpha(uint8_t(path[0])) && path[1] == ':') {
    if (!host_of(path, &host)) return false;
  } else {
    // The environment block holds a host text in code page 437 when the code
    // page has all its characters, else as it is (then valid UTF-8, but for a
    // host that names files in another encoding).
    const std::string text(path);
    const bool as_is = valid_utf8(text) && process::to_dos_text(text) == text;
    host = as_is ? text : cp437_to_utf8(text, false);
    for (char& c : host) c = c == '\\' ? '/' : c;
    if (host.empty() || host[0] != '/') {
      std::string cwd;
      if (!host_of(".", &cwd)) return false;
      host = join(cwd, host);
    }
  }
  if (host.size() + 1 > size) return fail(kDosPathNotFound);
  std::memcpy(host_path, host.c_str(), host.size() + 1);
  return true;
}

bool user_config_dir(char* host_path, uint32_t size) {
  std::string base;
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (home != nullptr && home[0] == '/') {
    base = join(home, ".config");
  } else {
    return false;
  }
  const std::string dir = join(base, "quillmate/");
  if (dir.size() + 1 > size) return false;
  std::memcpy(host_path, dir.c_str(), dir.size() + 1);
  return true;
}

bool make_private_dirs(const char* host_path) {
  const std::string host = host_path;
  for (size_t i = 1; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '/') continue;
    const std::string prefix = host.substr(0, i);
    if (is_dir(prefix)) continue;
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return fail_host(errno);
    invalidate_listing(parent_of(prefix));
  }
  return is_dir(host) || fail_host(ENOTDIR);
}

void display_host_path(const char* host_path, char* out, uint32_t out_size) {
  if (out_size == 0) return;
  std::string text = process::to_dos_text(host_path);
  if (text.size() + 1 > out_size) {
    text = out_size > 4 ? "..." + text.substr(text.size() - (out_size - 4)) : std::string();
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace pc
