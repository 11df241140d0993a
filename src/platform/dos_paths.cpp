// DOS drives and paths: the drive table, each drive's current directory, and
// the resolution of DOS paths to host paths through 8.3 names.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/dos_internal.h"
#include "platform/short_names.h"

namespace pc {
namespace dosfs {

Drive drives[kDriveLetters];
uint8_t current_drive = 2;  // C:
uint16_t last_error = kDosOk;
uint64_t file_calls = 0;

uint16_t from_errno(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EBADF:
      return kDosInvalidHandle;
    case EXDEV:
      return kDosNotSameDevice;
    default:
      return kDosAccessDenied;  // EACCES, EPERM, EROFS, EEXIST, ENOTEMPTY, EISDIR, ...
  }
}

std::string host_join(const Drive& drive, const std::vector<std::string>& comps) {
  std::string path = drive.root;
  for (const std::string& c : comps) {
    if (path.empty() || path.back() != '/') path += '/';
    path += c;
  }
  return path;
}

namespace {

bool is_dir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The characters DOS refuses in a new name, besides controls and the separators.
bool bad_new_name(std::string_view name) {
  for (char ch : name) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F || std::strchr("\"*:<>?|", b) != nullptr) return true;
  }
  return false;
}

// DOS reads "NAME." as "NAME".
std::string_view drop_trailing_dots(std::string_view token) {
  if (token == "." || token == "..") return token;
  while (!token.empty() && token.back() == '.') token.remove_suffix(1);
  return token;
}

// DOS reads " NAME " as "NAME": a name has no blanks around it.
std::string_view drop_blanks(std::string_view token) {
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  return token;
}

// The host name of `typed` in directory `dir`; false when there is none.
bool find_in(const std::string& dir, std::string_view typed, std::string* host_name) {
  int error = 0;
  if (auto listing = dosfs::dir_listing(dir, &error)) {
    int i = listing->lookup(typed);
    if (i < 0) return false;
    *host_name = std::string(listing->entries[i].host);
    return true;
  }
  if (error != EACCES) return false;
  // A directory that may be passed but not read: the name as typed, or in one case.
  std::string as_typed = cp437_to_utf8(typed, false);
  std::string lower = as_typed, upper = as_typed;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (const std::string* n : {&as_typed, &lower, &upper}) {
    struct stat st;
    if (lstat((dir + "/" + *n).c_str(), &st) == 0) {
      *host_name = *n;
      return true;
    }
  }
  return false;
}

// The DOS form of a directory below a drive's root: "DOCS\LETTERS", no leading '\'.
std::string dos_form(const Drive& drive, const std::vector<std::string>& comps) {
  std::string out;
  std::vector<std::string> prefix;
  for (const std::string& c : comps) {
    if (!out.empty()) out += '\\';
    out += short_name_in(host_join(drive, prefix), c);
    prefix.push_back(c);
  }
  return out;
}

bool contains(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  std::string out = realpath(path.c_str(), buf) != nullptr ? std::string(buf) : path;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

Drive* drive_of(uint8_t dos_drive_plus_one) {
  int d = dos_drive_plus_one == 0 ? current_drive : dos_drive_plus_one - 1;
  if (d >= kDriveLetters || !drives[d].mapped) return nullptr;
  return &drives[d];
}

// The drive whose root is `host`, a directory too deep for DOS's paths: the
// one made for it before, or the first free letter from D:, as SUBST makes
// one. -1 when every letter is taken.
int deep_drive_for(const std::string& host) {
  for (int d = 3; d < kDriveLetters; ++d) {
    if (drives[d].mapped && drives[d].deep && drives[d].root == host) return d;
  }
  for (int d = 3; d < kDriveLetters; ++d) {
    if (drives[d].mapped) continue;
    drives[d] = Drive{true, host, {}, true};
    return d;
  }
  return -1;
}

// The last entry resolve_listed gave, with what it was found from.
struct ListedEntry {
  uint64_t at = 0;       // file_calls when it was given (0: none)
  uint64_t changes = 0;  // listing_changes() then
  uint8_t drive = 0;
  std::string root;
  std::vector<std::string> cwd;
  std::string dir;  // host_join(root, cwd)
  std::string token;
  std::string name;
  std::string host;
  struct stat st {};
};

// A plain name in the current directory whose cached listing holds it as an
// 8.3 name, and whose entry is there now: the entry a full resolve finds (an
// 8.3 name stays with its host name while that exists), without checking the
// directory again. Its status is kept for the caller. False: resolve in full.
bool resolve_listed(uint8_t d, std::string_view p, Resolved* out) {
  if (p.empty() || p.find_first_of("\\/") != std::string_view::npos) return false;
  std::string_view token = drop_trailing_dots(p);
  if (token.empty() || token == "." || token == "..") return false;
  const Drive& drive = drives[d];
  static ListedEntry last;
  const bool same_dir =
      last.at != 0 && last.drive == d && last.root == drive.root && last.cwd == drive.cwd;
  auto give = [&](const std::string& name, const std::string& host) {
    out->drive = d;
    out->exists = true;
    out->leaf.clear();
    out->comps = drive.cwd;
    out->comps.push_back(name);
    out->host = host;
    out->parent_host = last.dir;
    return true;
  };
  if (same_dir && out->stat_of_last_call && last.at + 1 == file_calls &&
      last.changes == listing_changes() && last.token == token) {
    // The same name as the call just before, with the listings as they were:
    // the same entry, and its status then stands for the one it would take.
    out->st = last.st;
  } else {
    if (!same_dir) {
      last.at = 0;
      last.drive = d;
      last.root = drive.root;
      last.cwd = drive.cwd;
      last.dir = host_join(drive, drive.cwd);
    }
    std::string name;
    uint8_t kind = DT_UNKNOWN;
    if (!cached_short_entry(last.dir, token, &name, &kind)) return false;
    std::string host = last.dir + (last.dir.back() == '/' ? "" : "/") + name;
    if (out->opens_and_checks && kind == DT_REG) {
      // The open finds out whether it is there, and what it is.
      last.at = 0;
      out->listed_regular = true;
      return give(name, host);
    }
    if (out->stat_of_last_call && last.at != 0 && last.at + 1 == file_calls && last.host == host) {
      out->st = last.st;
    } else if (stat(host.c_str(), &out->st) != 0) {
      return false;
    }
    last.token = token;
    last.name = std::move(name);
    last.host = std::move(host);
    last.st = out->st;
  }
  last.at = file_calls;
  last.changes = listing_changes();
  out->stat_taken = true;
  return give(last.name, last.host);
}

}  // namespace

void revalidate_cwd(Drive* drive) {
  while (!drive->cwd.empty() && !is_dir(host_join(*drive, drive->cwd))) drive->cwd.pop_back();
}

bool holds_a_cwd(const std::string& host) {
  for (Drive& d : drives) {
    if (d.mapped && contains(host, host_join(d, d.cwd))) return true;
  }
  return false;
}

bool path_drive(std::string_view path, uint8_t* drive) {
  *drive = current_drive;
  if (path.size() < 2 || path[1] != ':') return true;
  const int letter = toupper(static_cast<unsigned char>(path[0]));
  if (letter < 'A' || letter > 'Z') return false;
  *drive = static_cast<uint8_t>(letter - 'A');
  return true;
}

bool resolve(const char* path, Want want, Resolved* out) {
  ++file_calls;
  std::string_view p(path);
  if (p.empty()) return fail(kDosPathNotFound);
  uint8_t d;
  if (!path_drive(p, &d)) return fail(kDosInvalidDrive);
  if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);
  Drive& drive = drives[d];
  if (!drive.mapped) return fail(kDosInvalidDrive);

  out->stat_taken = false;
  out->listed_regular = false;
  if (want == Want::kExisting && resolve_listed(d, p, out)) return true;
  out->drive = d;
  out->exists = true;
  out->leaf.clear();
  out->comps.clear();
  if (p.empty() || !is_separator(p[0])) {
    revalidate_cwd(&drive);
    out->comps = drive.cwd;
  }
  std::vector<std::string_view> tokens;
  bool trailing = false;
  for (size_t i = 0; i < p.size();) {
    if (is_separator(p[i])) {
      ++i;
      trailing = true;
      continue;
    }
    size_t j = i;
    while (j < p.size() && !is_separator(p[j])) ++j;
    tokens.push_back(p.substr(i, j - i));
    trailing = false;
    i = j;
  }

  size_t walk = tokens.size();
  if (want == Want::kPattern) {
    if (tokens.empty() || trailing) return fail(kDosPathNotFound);
    out->leaf = std::string(tokens.back());
    --walk;
  }
  std::vector<std::string>& comps = out->comps;
  for (size_t t = 0; t < walk; ++t) {
    const std::string_view as_typed = drop_trailing_dots(tokens[t]);
    std::string_view token = drop_trailing_dots(drop_blanks(as_typed));
    bool last = t + 1 == walk && want != Want::kPattern;
    if (token == ".") continue;
    if (token == "..") {
      if (!comps.empty()) comps.pop_back();
      continue;
    }
    std::string dir = host_join(drive, comps);
    std::string name;
    // A host name with blanks of its own is found as typed; any other name, old
    // or new, is the name without them.
    if ((token != as_typed && find_in(dir, as_typed, &name)) ||
        (!token.empty() && find_in(dir, token, &name))) {
      comps.push_back(std::move(name));
      continue;
    }
    if (!last) return fail(kDosPathNotFound);
    if (!is_dir(dir)) return fail(kDosPathNotFound);
    if (want == Want::kExisting) return fail(kDosFileNotFound);
    if (token.empty() || trailing || bad_new_name(token)) return fail(kDosPathNotFound);
    out->exists = false;
    out->leaf = cp437_to_utf8(token, false);
  }

  if (want == Want::kPattern) {
    out->host = out->parent_host = host_join(drive, comps);
    if (!is_dir(out->host)) return fail(kDosPathNotFound);
    return true;
  }
  if (out->exists) {
    out->host = host_join(drive, comps);
    std::vector<std::string> up(comps.begin(), comps.end() - (comps.empty() ? 0 : 1));
    out->parent_host = host_join(drive, up);
    if (trailing && !is_dir(out->host)) return fail(kDosPathNotFound);
  } else {
    out->parent_host = host_join(drive, comps);
    out->host = out->parent_host + (out->parent_host == "/" ? "" : "/") + out->leaf;
  }
  return true;
}

}  // namespace dosfs

using namespace dosfs;

uint16_t dos_error() { return last_error; }

void dos_configure(const std::string& drive_c_root,
                   const std::vector<std::pair<char, std::string>>& extra,
                   const std::string& start_host_dir) {
  // The listings of huge directories and their passing buffers are blocks of
  // megabytes: each is mapped on its own, so a freed one goes back to the system
  // at once. (A threshold that is set stays; the C library would otherwise raise
  // it to the largest block freed, and keep freed blocks below it.)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  for (Drive& d : drives) d = Drive{};
  drives[2] = Drive{true, canonical(drive_c_root.empty() ? "/" : drive_c_root), {}};
  for (const auto& [letter, dir] : extra) {
    int l = toupper(static_cast<unsigned char>(letter));
    if (l < 'A' || l > 'Z' || l == 'C' || dir.empty()) continue;
    drives[l - 'A'] = Drive{true, canonical(dir), {}};
  }
  // Start on C: when it holds the start directory, else on the drive with the
  // longest root that does; outside every drive, in C:\.
  current_drive = 2;
  std::string start = canonical(start_host_dir.empty() ? "/" : start_host_dir);
  int best = contains(drives[2].root, start) ? 2 : -1;
  for (int d = 0; d < kDriveLetters && best != 2; ++d) {
    if (drives[d].mapped && contains(drives[d].root, start) &&
        (best < 0 || drives[d].root.size() > drives[best].root.size())) {
      best = d;
    }
  }
  if (best < 0) return;
  current_drive = static_cast<uint8_t>(best);
  Drive& drive = drives[best];
  std::string rest =
      start.substr(std::min(start.size(), drive.root == "/" ? 0 : drive.root.size()));
  for (size_t i = 0; i < rest.size();) {
    size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) drive.cwd.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  revalidate_cwd(&drive);
  if (dos_form(drive, drive.cwd).size() <= kMaxCwd) return;
  // DOS keeps a current directory within 64 bytes. A deeper start directory
  // becomes the root of a drive of its own, the first free letter from D:, as
  // SUBST makes one; the drive that holds it stays at the deepest directory
  // that fits.
  const std::string deep = host_join(drive, drive.cwd);
  while (!drive.cwd.empty() && dos_form(drive, drive.cwd).size() > kMaxCwd) drive.cwd.pop_back();
  const int d = deep_drive_for(deep);
  if (d >= 0) current_drive = static_cast<uint8_t>(d);
}

std::vector<std::pair<char, std::string>> parse_drive_setting(const char* value) {
  std::vector<std::pair<char, std::string>> out;
  if (value == nullptr) return out;
  std::string_view v(value);
  while (!v.empty()) {
    size_t end = v.find(';');
    std::string_view item = v.substr(0, end);
    v = end == std::string_view::npos ? std::string_view{} : v.substr(end + 1);
    if (item.size() < 3 || item[1] != '=') continue;
    int letter = toupper(static_cast<unsigned char>(item[0]));
    if (letter < 'A' || letter > 'Z') continue;
    out.emplace_back(static_cast<char>(letter), std::string(item.substr(2)));
  }
  return out;
}

uint8_t int21_get_drive() { return current_drive; }

uint8_t int21_set_drive(uint8_t drive) {
  if (drive < kDriveLetters && drives[drive].mapped) current_drive = drive;
  int count = kMinDriveLetters;
  for (int d = 0; d < kDriveLetters; ++d) {
    if (drives[d].mapped) count = std::max(count, d + 1);
  }
  return static_cast<uint8_t>(count);
}

bool drive_exists(uint8_t drive) { return drive < kDriveLetters && drives[drive].mapped; }

bool int21_get_cwd(uint8_t drive, char* buf64) {
  Drive* d = drive_of(drive);
  if (d == nullptr) return fail(kDosInvalidDrive);
  revalidate_cwd(d);
  std::string form = dos_form(*d, d->cwd);
  size_t n = std::min(form.size(), kMaxCwd);
  std::memcpy(buf64, form.data(), n);
  buf64[n] = '\0';
  return true;
}

bool int21_chdir(const char* path) {
  Resolved r;
  if (!resolve(path, Want::kExisting, &r)) {
    if (last_error == kDosFileNotFound) last_error = kDosPathNotFound;
    return false;
  }
  Drive& drive = drives[r.drive];
  if (!is_dir(r.host)) return fail(kDosPathNotFound);
  int error = 0;
  if (!dir_listing(r.host, &error)) return fail_errno(error);  // one that cannot be read
  if (dos_form(drive, r.comps).size() > kMaxCwd) {
    // Too deep for a DOS path: the directory becomes the root of a drive of its
    // own, and that drive the current one.
    const int d = deep_drive_for(r.host);
    if (d < 0) return fail(kDosPathNotFound);
    drives[d].cwd.clear();
    current_drive = static_cast<uint8_t>(d);
    return true;
  }
  drive.cwd = std::move(r.comps);
  return true;
}

namespace {

bool free_space_of(const std::string& host_dir, uint32_t* free_bytes) {
  struct statvfs vfs;
  if (statvfs(host_dir.c_str(), &vfs) != 0) return fail(kDosDriveNotReady);
  uint64_t bytes = uint64_t{vfs.f_bavail} * vfs.f_frsize;
  *free_bytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
  return true;
}

}  // namespace

bool int21_free_space(uint8_t drive, uint32_t* free_bytes) {
  Drive* d = drive_of(drive);
  if (d == nullptr) return fail(kDosInvalidDrive);
  // The drive's current directory decides: on Linux a file system plays the
  // part of a drive, and one drive's tree may span several.
  if (!is_dir(d->root)) return fail(kDosDriveNotReady);
  revalidate_cwd(d);
  return free_space_of(host_join(*d, d->cwd), free_bytes);
}

bool free_space_at(const char* path, uint32_t* free_bytes) {
  Resolved r;
  if (!resolve(path, Want::kMaybeNew, &r)) return false;
  return free_space_of(r.exists && is_dir(r.host) ? r.host : r.parent_host, free_bytes);
}

bool long_name(const char* path, char* out, uint32_t out_size) {
  Resolved r;
  if (!resolve(path, Want::kExisting, &r)) return false;
  if (out_size == 0) return fail(kDosInvalidFunction);
  std::string shown;
  if (!r.comps.empty()) {
    // In code page 437; what the code page lacks (or bytes that are no UTF-8)
    // shows as '?'.
    const std::string& name = r.comps.back();
    for (size_t i = 0; i < name.size();) {
      char32_t c;
      size_t len = utf8_decode(name.data() + i, name.size() - i, &c);
      uint8_t b = '?';
      if (len == 0 || !unicode_to_cp437(c, &b) || b < 0x20) b = '?';
      shown.push_back(static_cast<char>(b));
      i += len == 0 ? 1 : len;
    }
  }
  size_t n = std::min<size_t>(shown.size(), out_size - 1);
  std::memcpy(out, shown.data(), n);
  out[n] = '\0';
  return true;
}

bool host_path(const char* dos_path, char* out, uint32_t out_size) {
  Resolved r;
  std::string bound;
  if (bound_host_path(dos_path, &bound)) {
    r.host = bound;
  } else if (!resolve(dos_path, Want::kMaybeNew, &r)) {
    return false;
  }
  if (r.host.size() + 1 > out_size) return false;
  std::memcpy(out, r.host.c_str(), r.host.size() + 1);
  return true;
}

}  // namespace pc
