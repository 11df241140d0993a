// New files that take their names only when complete: O_TMPFILE and linkat
// where the file system has them, else a hidden name and a rename.
#include "platform/staged_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

namespace pc::dosfs {
namespace {

void (*commit_hook)() = nullptr;
bool unnamed_allowed = true;

// ".quil-" and six random characters, a new one at each call.
std::string hidden_name() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t seed = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^
                         static_cast<uint64_t>(::time(nullptr));
  std::string name = ".quil-";
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    name += kChars[(seed >> 33) % 36];
  }
  return name;
}

// How an unnamed file is linked: by its descriptor (AT_EMPTY_PATH, which older
// kernels allow only with CAP_DAC_READ_SEARCH), or through /proc/self/fd.
enum class LinkWay : uint8_t { kUnknown, kEmptyPath, kProcFd };
LinkWay link_way = LinkWay::kUnknown;

// Whether an unnamed file can be given a name here: by its descriptor once that
// has worked, else through /proc, which must then be there.
bool can_link_unnamed() {
  if (link_way == LinkWay::kEmptyPath) return true;
  static const bool proc_fds = access("/proc/self/fd", X_OK) == 0;
  return proc_fds;
}

// Links the file open on fd to `name` in the directory open on dir_fd; 0 or the errno value.
int link_unnamed(int fd, int dir_fd, const char* name) {
  if (link_way != LinkWay::kProcFd) {
    if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) {
      link_way = LinkWay::kEmptyPath;
      return 0;
    }
    // ENOENT is also what a kernel says that allows AT_EMPTY_PATH to no one but
    // a privileged user.
    if (errno != ENOENT || link_way == LinkWay::kEmptyPath) return errno;
  }
  char proc[32];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, dir_fd, name, AT_SYMLINK_FOLLOW) != 0) return errno;
  link_way = LinkWay::kProcFd;
  return 0;
}

// Links an unnamed file to a fresh hidden name; 0 or the errno value.
int link_hidden(StagedFile* f) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = hidden_name();
    const int error = link_unnamed(f->fd, f->dir_fd, temp.c_str());
    if (error == 0) f->temp = std::move(temp);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// Renames the hidden name to `name`, never over a file unless `replace`; 0 or the errno value.
int rename_hidden(const StagedFile& f, const char* name, bool replace) {
  if (replace) return renameat(f.dir_fd, f.temp.c_str(), f.dir_fd, name) == 0 ? 0 : errno;
  if (renameat2(f.dir_fd, f.temp.c_str(), f.dir_fd, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a link fails on a taken name too.
  if (linkat(f.dir_fd, f.temp.c_str(), f.dir_fd, name, 0) != 0) return errno;
  unlinkat(f.dir_fd, f.temp.c_str(), 0);
  return 0;
}

int close_fd(int fd) {
  // Write-back that finds the disk full fails only here (NFS, quotas).
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

bool failed(StagedFile* f, int error, int* out) {
  drop_staged_file(f);
  *out = error;
  return false;
}

}  // namespace

void set_staged_commit_hook(void (*hook)()) { commit_hook = hook; }
void set_staged_unnamed(bool allowed) { unnamed_allowed = allowed; }

bool stage_file(int dir_fd, mode_t mode, bool* unnamed, StagedFile* f, int* error) {
  *f = StagedFile{};
  f->dir_fd = dir_fd;
  if (*unnamed && unnamed_allowed && can_link_unnamed()) {
    f->fd = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (f->fd >= 0) return true;
    // Kernels without O_TMPFILE take it for a directory (EISDIR); file systems
    // without it say so.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      *error = errno;
      return false;
    }
  }
  *unnamed = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = hidden_name();
    f->fd = openat(dir_fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (f->fd >= 0) {
      f->temp = std::move(temp);
      return true;
    }
    if (errno != EEXIST) break;
  }
  *error = errno;
  return false;
}

bool commit_staged_file(StagedFile* f, const char* name, Naming naming, bool flush, int* error) {
  if (flush && fsync(f->fd) != 0) return failed(f, errno, error);
  if (commit_hook) commit_hook();
  int e = 0;
  if (!f->temp.empty()) {
    // A hidden name: closed first, so that a write-back failure keeps the name
    // from the file, then renamed.
    e = close_fd(f->fd);
    f->fd = -1;
    if (e == 0) e = rename_hidden(*f, name, naming != Naming::kNew);
    if (e != 0) return failed(f, e, error);
    *f = StagedFile{};
    return true;
  }
  bool linked = false;
  if (naming != Naming::kReplace) {
    e = link_unnamed(f->fd, f->dir_fd, name);
    linked = e == 0;
    if (e != 0 && !(e == EEXIST && naming == Naming::kEither)) return failed(f, e, error);
  }
  if (!linked) {
    // linkat never replaces: a hidden name first, then the rename over the old
    // file, the only moment a kill can leave the new file under a hidden name.
    e = link_hidden(f);
    if (e == 0) e = rename_hidden(*f, name, true);
    if (e != 0) return failed(f, e, error);
    f->temp.clear();
  }
  e = close_fd(f->fd);
  f->fd = -1;
  if (e != 0 && linked) {
    unlinkat(f->dir_fd, name, 0);  // a file that may not be whole never keeps a new name
  }
  if (e != 0) return failed(f, e, error);
  *f = StagedFile{};
  return true;
}

void drop_staged_file(StagedFile* f) {
  if (f->fd >= 0) ::close(f->fd);
  if (!f->temp.empty()) unlinkat(f->dir_fd, f->temp.c_str(), 0);
  *f = StagedFile{};
}

}  // namespace pc::dosfs
