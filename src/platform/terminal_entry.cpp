/*
 * Gives ncurses an edited copy of a terminfo entry for as long as an object lives. The constructor
 * finds the compiled entry along the search directories, has drop_scroll_region edit it, writes it
 * into a fresh directory and then points TERMINFO there; the destructor undoes those steps. An
 * empty dir_ means nothing was changed, so a failure on the way just returns before it is set. The
 * environment belongs to the whole process, so ncurses has to read the entry between construction
 * and destruction.
 */
#include "platform/terminal_entry.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

namespace terminal_entry {
namespace {

// Indexes of string capabilities in the compiled format's fixed order.
constexpr int kCsr = 3;
constexpr int kDl1 = 22;  // delete_line
constexpr int kIl1 = 53;  // insert_line
constexpr int kDl = 105;  // parm_delete_line
constexpr int kIl = 108;  // parm_insert_line

// Little-endian and signed: FF FF gives -1, which marks an absent capability. The caller makes
// sure at + 1 is inside the string.
int Short(const std::string& s, size_t at) {
  return int16_t(uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8));
}

bool ReadAll(const std::string& path, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buf[8192];
  ssize_t n;
  // The size is tested after a successful read, so a file past 1 MiB leaves n above zero and
  // counts as a failure, as a read error does.
  while ((n = read(fd, buf, sizeof(buf))) > 0 && out->size() < (1u << 20))
    out->append(buf, size_t(n));
  close(fd);
  return n == 0;
}

bool WriteAll(const std::string& path, const std::string& data) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  return close(fd) == 0 && done == data.size();
}

// The directories ncurses searches, in its order. In TERMINFO_DIRS an empty
// element stands for the built-in list.
std::vector<std::string> SearchDirs() {
  static const char* const kBuiltin[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> dirs;
  if (const char* t = getenv("TERMINFO"); t && *t) dirs.push_back(t);
  if (const char* h = getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.terminfo");
  const char* list = getenv("TERMINFO_DIRS");
  const std::string all = list && *list ? list : "";
  // With <= an empty list still makes one pass and yields the built-in directories; "/a::/b" gives
  // /a, the three built-in ones, then /b.
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    if (end == start) {
      dirs.insert(dirs.end(), std::begin(kBuiltin), std::end(kBuiltin));
    } else {
      dirs.push_back(all.substr(start, end - start));
    }
    start = end + 1;
  }
  return dirs;
}

}  // namespace

bool drop_scroll_region(std::string* entry, std::string* csr) {
  const std::string& e = *entry;
  if (e.size() < 12) return false;
  const int magic = Short(e, 0);
  if (magic != 0432 && magic != 01036) return false;
  const int names = Short(e, 2), bools = Short(e, 4), nums = Short(e, 6), strs = Short(e, 8);
  // An entry may end its string table early; kIl is the highest index read below, so at least 109
  // strings are required.
  if (names < 0 || bools < 0 || nums < 0 || strs <= kIl) return false;
  // Name and boolean bytes follow the 12-byte header, then a pad byte if the offset is odd. With
  // 20 name and 37 boolean bytes, at is 69, then 70. Numbers take 4 bytes under magic 01036, else
  // 2.
  size_t at = 12 + size_t(names) + size_t(bools);
  at += at % 2;
  at += size_t(nums) * (magic == 01036 ? 4 : 2);
  if (at + size_t(strs) * 2 > e.size()) return false;
  auto present = [&](int i) { return Short(e, at + size_t(i) * 2) >= 0; };
  if (!present(kCsr) || !(present(kDl1) || present(kDl)) || !(present(kIl1) || present(kIl)))
    return false;
  const size_t table = at + size_t(strs) * 2, from = table + size_t(Short(e, at + kCsr * 2));
  const size_t end = e.find('\0', from);
  if (from >= e.size() || end == std::string::npos) return false;
  *csr = e.substr(from, end - from);
  (*entry)[at + kCsr * 2] = char(0xFF);
  (*entry)[at + kCsr * 2 + 1] = char(0xFF);
  return true;
}

WithoutScrollRegion::WithoutScrollRegion(const char* term) {
  // The name becomes a path component, so one with a slash or a leading dot is refused.
  if (!term || !*term || term[0] == '.' || std::string(term).find('/') != std::string::npos) return;
  std::string entry;
  bool found = false;
  char hex[3];
  // An entry sits in a subdirectory named by its first character or by that character's hex code:
  // x/xterm or 78/xterm.
  snprintf(hex, sizeof(hex), "%02x", unsigned(uint8_t(term[0])));
  for (const std::string& d : SearchDirs()) {
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      if (ReadAll(d + "/" + sub + "/" + term, &entry)) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  std::string csr;
  if (!found || !drop_scroll_region(&entry, &csr)) return;

  // The directory lives only while ncurses reads the entry, so it is made in
  // memory where it can be (the user's runtime directory, else /dev/shm): two
  // directories made and removed on a disk file system can take a tenth of the
  // whole start-up. A place that is not there or is full gives way to the next.
  std::string tmpl, sub, file;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  bool made = false;
  for (const char* base : {runtime && *runtime ? runtime : nullptr, "/dev/shm", "/tmp"}) {
    if (!base) continue;
    tmpl = std::string(base) + "/quil-term-XXXXXX";
    if (!mkdtemp(tmpl.data())) continue;
    sub = tmpl + "/" + std::string(1, term[0]);
    file = sub + "/" + term;
    if (mkdir(sub.c_str(), 0700) == 0) {
      if (WriteAll(file, entry)) {
        made = true;
        break;
      }
      unlink(file.c_str());
      rmdir(sub.c_str());
    }
    rmdir(tmpl.c_str());
  }
  if (!made) return;
  dir_ = tmpl;
  csr_ = csr;
  sub_ = sub;
  file_ = file;
  // Copied before setenv, which may invalidate getenv's pointer; the flag tells an unset variable
  // from an empty one.
  if (const char* old = getenv("TERMINFO")) {
    had_terminfo_ = true;
    old_terminfo_ = old;
  }
  setenv("TERMINFO", dir_.c_str(), 1);
}

WithoutScrollRegion::~WithoutScrollRegion() {
  if (dir_.empty()) return;
  // Innermost first, since rmdir removes only empty directories.
  unlink(file_.c_str());
  rmdir(sub_.c_str());
  rmdir(dir_.c_str());
  if (had_terminfo_) {
    setenv("TERMINFO", old_terminfo_.c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
}

}  // namespace terminal_entry
