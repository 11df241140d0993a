// Whole-file replacement through a temporary file and a rename, the user's
// settings directory, and host paths for messages.
#include "platform/user_files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool fail_host(int error) {
  return fail(error == ENOSPC || error == EDQUOT ? uint16_t(kDosDiskFull) : from_errno(error));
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

// A host path with its symbolic links resolved as far as its names exist.
std::string canonical_prefix(const std::string& host) {
  char buf[PATH_MAX];
  if (realpath(host.c_str(), buf) != nullptr) return buf;
  const size_t slash = host.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return host;
  return join(canonical_prefix(host.substr(0, slash)), host.substr(slash + 1));
}

bool contains(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// How a DOS path names one host entry of `dir`: the name itself in code page
// 437 when it reads back as the same name, else its 8.3 alias.
bool dos_name_of(const std::string& dir, const std::string& name, std::string* out) {
  std::string cp;
  const bool plain = host_to_cp437(name, &cp) && cp.find('\\') == std::string::npos &&
                     cp437_to_utf8(cp, false) == name;
  struct stat st;
  if (lstat(join(dir, name).c_str(), &st) != 0) {
    *out = cp;
    return plain;  // a name still to be made must be typed as it is
  }
  *out = plain ? cp : short_name_in(dir, name);
  return true;
}

}  // namespace

void set_replace_write_fault(int error) { write_fault = error; }

bool replace_file(const char* dos_path, const void* data, uint32_t size) {
  Resolved r;
  if (!resolve(dos_path, Want::kMaybeNew, &r)) return false;
  std::string target = r.host;
  struct stat st;
  const bool exists = r.exists;
  if (exists) {
    char buf[PATH_MAX];
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (realpath(target.c_str(), buf) == nullptr) return fail_host(errno);
      target = buf;
    }
    if (stat(target.c_str(), &st) != 0) return fail_host(errno);
    if (!S_ISREG(st.st_mode) || read_only(target, st)) return fail(kDosAccessDenied);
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
  if (r.parent_host != dir) invalidate_listing(r.parent_host);
  return true;
}

bool user_config_dir(char* dos_path, uint32_t size) {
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
  const std::string host = canonical_prefix(join(base, "quillmate"));

  int best = -1;
  for (int d = 0; d < kDriveLetters; ++d) {
    if (drives[d].mapped && contains(drives[d].root, host) &&
        (best < 0 || drives[d].root.size() > drives[best].root.size())) {
      best = d;
    }
  }
  if (best < 0) return false;
  const std::string& root = drives[best].root;
  std::string out = std::string(1, char('A' + best)) + ":\\";
  std::string dir = root;
  const std::string rest = host.substr(root == "/" ? 1 : root.size());
  for (size_t i = 0; i < rest.size();) {
    size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) {
      const std::string name = rest.substr(i, j - i);
      std::string dos_name;
      if (!dos_name_of(dir, name, &dos_name)) return false;
      out += dos_name + '\\';
      dir = join(dir, name);
    }
    i = j + 1;
  }
  if (out.size() + 1 > size) return false;
  std::memcpy(dos_path, out.c_str(), out.size() + 1);
  return true;
}

bool make_private_dirs(const char* dos_path) {
  std::string host;
  if (!host_of(dos_path, &host)) return false;
  for (size_t i = 1; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '/') continue;
    const std::string prefix = host.substr(0, i);
    if (is_dir(prefix)) continue;
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return fail_host(errno);
    const size_t slash = prefix.find_last_of('/');
    invalidate_listing(slash == 0 ? "/" : prefix.substr(0, slash));
  }
  return is_dir(host) || fail(kDosPathNotFound);
}

bool display_host_path(const char* dos_path, char* out, uint32_t out_size) {
  if (out_size == 0) return false;
  std::string host;
  if (!host_of(dos_path, &host)) return false;
  std::string text = process::to_dos_text(host);
  if (text.size() + 1 > out_size) {
    text = out_size > 4 ? "..." + text.substr(text.size() - (out_size - 4)) : std::string();
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace pc
