// DOS directory services: find first / find next over 8.3 names, make, remove
// and change entries (mkdir, rmdir, delete, rename), and attributes.
//
// Patterns match the 8.3 name field by field, as DOS does: '?' matches any
// character or none, '*' fills the rest of its field with '?'. So "*.*" matches
// every name, "*" only names without an extension, "*.TXT" the .TXT files.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/printer.h"
#include "platform/short_names.h"
#include "platform/text_find.h"

namespace pc {
namespace dosfs {
namespace {

using Fcb = std::array<char, 11>;  // the 8 + 3 name fields, blank-padded

Fcb fcb_of_pattern(std::string_view p) {
  Fcb f;
  f.fill(' ');
  if (p == "." || p == "..") {
    std::copy(p.begin(), p.end(), f.begin());
    return f;
  }
  size_t dot = p.find('.');
  std::string_view parts[2] = {
      p.substr(0, dot), dot == std::string_view::npos ? std::string_view{} : p.substr(dot + 1)};
  const size_t widths[2] = {8, 3};
  size_t at = 0;
  for (int k = 0; k < 2; ++k) {
    for (size_t i = 0; i < widths[k]; ++i) {
      if (i < parts[k].size() && parts[k][i] == '*') {
        std::fill(f.begin() + at + i, f.begin() + at + widths[k], '?');
        break;
      }
      if (i < parts[k].size()) {
        f[at + i] = static_cast<char>(cp437_upper(static_cast<uint8_t>(parts[k][i])));
      }
    }
    at += widths[k];
  }
  return f;
}

Fcb fcb_of_name(std::string_view name) {
  Fcb f;
  f.fill(' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), f.begin());
    return f;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::copy(base.begin(), base.begin() + std::min<size_t>(base.size(), 8), f.begin());
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot + 1);
    std::copy(ext.begin(), ext.begin() + std::min<size_t>(ext.size(), 3), f.begin() + 8);
  }
  return f;
}

bool fcb_match(const Fcb& pattern, const Fcb& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

struct Search {
  uint32_t id = 0;
  uint64_t last_use = 0;
  std::shared_ptr<const DirListing> listing;
  std::string dir;     // host directory
  std::string parent;  // host directory of ".."
  bool dots = false;   // "." and ".." come first (not in a drive's root)
  uint16_t attr = 0;
  Fcb pattern{};
  bool match_all = false;  // the pattern is all '?': every name matches
  size_t next = 0;         // 0 ".", 1 "..", then the listing's entries
  // The directory, held open so each entry is looked at relative to it rather
  // than through its whole path; -1 when it could not be opened.
  std::shared_ptr<int> dir_fd;
  bool read_only_fs = false;  // on a read-only mount every file is read-only
  uid_t euid = 0;
  bool kinds_only = false;  // the caller wants names and kinds, no stamps (FindData)
  // Large directories: every entry looked at up front, by several threads.
  struct Looked {
    bool ok;  // the entry still exists
    uint8_t attr;
    int64_t mtime;
    uint64_t size;  // 0 for anything but a regular file
  };
  std::shared_ptr<std::vector<Looked>> looked;
};

std::shared_ptr<int> open_dir_fd(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return std::shared_ptr<int>(new int(fd), [](int* p) {
    if (*p >= 0) close(*p);
    delete p;
  });
}

// Attributes of a listed entry, looked at through the open directory. The
// read-only test asks the kernel only for files the user does not own.
bool listed_entry_attr(const Search& s, const std::string& host_name, uint8_t* attr,
                       struct stat* st) {
  const int fd = *s.dir_fd;
  if (fd < 0) return entry_attr(s.dir + (s.dir == "/" ? "" : "/") + host_name, host_name, attr, st);
  const uint8_t hidden = host_name.size() > 1 && host_name[0] == '.' ? kAttrHidden : 0;
  if (fstatat(fd, host_name.c_str(), st, 0) != 0) {
    if (fstatat(fd, host_name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    *attr = kAttrSystem | hidden;  // a link to nothing
    return true;
  }
  if (S_ISDIR(st->st_mode)) {
    *attr = kAttrDirectory | hidden;
  } else if (S_ISREG(st->st_mode)) {
    bool ro = (st->st_mode & 0222) == 0 || s.read_only_fs;
    if (!ro && st->st_uid != s.euid) ro = faccessat(fd, host_name.c_str(), W_OK, AT_EACCESS) != 0;
    *attr = kAttrArchive | hidden | (ro ? kAttrReadOnly : 0);
  } else {
    *attr = kAttrSystem | hidden;  // devices, FIFOs, sockets
  }
  return true;
}

// The attribute of a listed entry from the kind the directory read told, for a
// search that wants kinds only; false when the entry must be looked up (a link
// counts as what it points to; some file systems tell no kind).
bool attr_of_kind(const Search& s, size_t i, uint8_t* attr) {
  if (!s.kinds_only || i >= s.listing->kinds.size()) return false;
  const uint8_t kind = s.listing->kinds[i];
  const uint8_t hidden = kind & DirListing::kDotName ? kAttrHidden : 0;
  switch (kind & ~DirListing::kDotName) {
    case DT_DIR:
      *attr = kAttrDirectory | hidden;
      return true;
    case DT_REG:
      *attr = kAttrArchive | hidden;
      return true;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      *attr = kAttrSystem | hidden;
      return true;
    default:
      return false;
  }
}

// Fills s->looked for the entries of a large directory. The kernel's look-up of
// each entry is the whole cost of listing one, and the entries are independent.
constexpr size_t kLookAheadFrom = 2048;  // entries
void look_ahead(Search* s) {
  const size_t n = s->listing->entries.size();
  // Entries whose kind the directory read told need no look-up at all.
  if (s->kinds_only && s->listing->kinds.size() == n) {
    size_t unknown = 0;
    for (uint8_t k : s->listing->kinds) {
      k &= static_cast<uint8_t>(~DirListing::kDotName);
      unknown += k == DT_UNKNOWN || k == DT_LNK;
    }
    if (unknown < kLookAheadFrom) return;
  }
  if (n < kLookAheadFrom || *s->dir_fd < 0) return;
  static const unsigned machine_threads = std::thread::hardware_concurrency();
  const unsigned threads = std::min(4u, std::max(1u, machine_threads));
  if (threads < 2) return;
  auto looked = std::make_shared<std::vector<Search::Looked>>(n);
  auto work = [s, &looked, n, threads](unsigned part) {
    for (size_t i = part; i < n; i += threads) {
      const NameEntry e = s->listing->entries[i];
      Search::Looked& l = (*looked)[i];
      l.ok = false;
      if (!fcb_match(s->pattern, fcb_of_name(e.short_name))) continue;
      if (attr_of_kind(*s, i, &l.attr)) {
        l.ok = true;
        l.mtime = 0;
        l.size = 0;
        continue;
      }
      struct stat st;
      l.ok = listed_entry_attr(*s, std::string(e.host), &l.attr, &st);
      l.mtime = st.st_mtim.tv_sec;
      l.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (auto& t : pool) t.join();
  s->looked = std::move(looked);
}

constexpr size_t kMaxSearches = 16;  // searches left unfinished are dropped, oldest first
std::vector<Search> searches;
uint32_t next_search_id = 1;
uint64_t search_clock = 0;

// One found entry into the transfer area; the search moves past it.
void fill_dta(Search* s, FindData* dta, std::string_view name, uint8_t attr, int64_t mtime,
              uint64_t size) {
  if (s->kinds_only) {
    attr &= static_cast<uint8_t>(~kAttrReadOnly);
    mtime = 0;
    size = 0;
  }
  dta->attr = attr;
  if (s->kinds_only) {
    dta->time = dta->date = 0;
  } else {
    dos_stamp(mtime, &dta->time, &dta->date);
  }
  dta->size64 = size;
  dta->size = static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu));
  // Only the name and its NUL are written; what follows in the field stays.
  std::memcpy(dta->name, name.data(), name.size());
  dta->name[name.size()] = '\0';
  dta->search_id = s->id;
  ++s->next;
}

// The next entry of a search that matches, into the transfer area.
bool search_step(Search* s, FindData* dta) {
  const size_t total = s->listing->entries.size() + 2;
  for (; s->next < total; ++s->next) {
    uint8_t attr;
    struct stat st;
    std::string name;
    if (s->next < 2) {
      if (!s->dots) continue;
      name = s->next == 0 ? "." : "..";
      if (!fcb_match(s->pattern, fcb_of_name(name))) continue;
      if (!entry_attr(s->next == 0 ? s->dir : s->parent, name, &attr, &st)) continue;
    } else {
      const size_t i = s->next - 2;
      if (s->listing->is_removed(i)) continue;  // deleted by this program since
      const std::string_view short_name = s->listing->entries.short_name(i);
      if (s->looked) {
        const Search::Looked& l = (*s->looked)[i];
        if (!l.ok) continue;  // no match, or gone since the listing was read
        if ((l.attr & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~s->attr) continue;
        fill_dta(s, dta, short_name, l.attr, l.mtime, l.size);
        return true;
      }
      if (!s->match_all && !fcb_match(s->pattern, fcb_of_name(short_name))) continue;
      if (attr_of_kind(*s, i, &attr)) {
        if ((attr & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~s->attr) continue;
        fill_dta(s, dta, short_name, attr, 0, 0);
        return true;
      }
      const std::string host(s->listing->entries.host(i));
      if (!listed_entry_attr(*s, host, &attr, &st)) continue;  // gone since read
      name = short_name;
    }
    if ((attr & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~s->attr) continue;
    fill_dta(s, dta, name, attr, st.st_mtim.tv_sec,
             S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0);
    return true;
  }
  return false;
}

void drop_search(uint32_t id) {
  searches.erase(std::remove_if(searches.begin(), searches.end(),
                                [id](const Search& s) { return s.id == id; }),
                 searches.end());
}

// Whether the host path is a drive's current directory.
bool is_a_cwd(const std::string& host) {
  for (const Drive& d : drives) {
    if (d.mapped && host_join(d, d.cwd) == host) return true;
  }
  return false;
}

}  // namespace

mode_t current_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

bool entry_attr(const std::string& host, std::string_view name, uint8_t* attr, struct stat* st,
                bool stat_taken) {
  uint8_t hidden = (name.size() > 1 && name[0] == '.' && name != "..") ? kAttrHidden : 0;
  if (!stat_taken && stat(host.c_str(), st) != 0) {
    if (lstat(host.c_str(), st) != 0) return false;
    *attr = kAttrSystem | hidden;  // a link to nothing
    return true;
  }
  if (S_ISDIR(st->st_mode)) {
    *attr = kAttrDirectory | hidden;
  } else if (S_ISREG(st->st_mode)) {
    *attr = kAttrArchive | hidden | (read_only(host, *st) ? kAttrReadOnly : 0);
  } else {
    *attr = kAttrSystem | hidden;  // devices, FIFOs, sockets
  }
  return true;
}

}  // namespace dosfs

using namespace dosfs;

bool int21_find_first(const char* pattern, uint16_t attr, FindData* dta) {
  Resolved r;
  if (!resolve(pattern, Want::kPattern, &r)) return false;
  if (attr == kAttrVolume) return fail(kDosNoMoreFiles);  // no volume labels here
  int error = 0;
  auto listing = dir_listing(r.host, &error, ListingUse::kScan);
  if (!listing) {
    if (error == ENOENT || error == ENOTDIR) return fail(kDosPathNotFound);
    // A directory that may be entered but not read lists as empty, so the user
    // can still leave it by "..", and a re-read of it cannot fail for ever.
    static const auto kEmpty = build_listing({});
    listing = kEmpty;
  }
  if (searches.size() >= kMaxSearches) {
    searches.erase(
        std::min_element(searches.begin(), searches.end(),
                         [](const Search& a, const Search& b) { return a.last_use < b.last_use; }));
  }
  Search s;
  s.id = next_search_id++;
  if (next_search_id == 0) next_search_id = 1;
  s.last_use = ++search_clock;
  s.listing = std::move(listing);
  s.dir = r.host;
  s.dots = !r.comps.empty();
  if (s.dots) {
    std::vector<std::string> up(r.comps.begin(), r.comps.end() - 1);
    s.parent = host_join(drives[r.drive], up);
  }
  s.attr = attr;
  s.kinds_only = dta->kinds_only != 0;
  s.pattern = fcb_of_pattern(r.leaf);
  s.match_all = std::all_of(s.pattern.begin(), s.pattern.end(), [](char c) { return c == '?'; });
  s.dir_fd = open_dir_fd(s.dir);
  s.euid = geteuid();
  struct statvfs vfs;
  s.read_only_fs = *s.dir_fd >= 0 && fstatvfs(*s.dir_fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
  look_ahead(&s);
  if (!search_step(&s, dta)) return fail(kDosNoMoreFiles);
  searches.push_back(std::move(s));
  return true;
}

bool int21_find_next(FindData* dta) {
  auto it = std::find_if(searches.begin(), searches.end(),
                         [dta](const Search& s) { return s.id == dta->search_id; });
  if (it == searches.end()) return fail(kDosNoMoreFiles);
  it->last_use = ++search_clock;
  if (search_step(&*it, dta)) return true;
  drop_search(dta->search_id);
  return fail(kDosNoMoreFiles);
}

bool int21_mkdir(const char* path) {
  Resolved r;
  if (!resolve(path, Want::kMaybeNew, &r)) return false;
  if (r.exists) return fail(kDosAccessDenied);
  if (mkdir(r.host.c_str(), 0777) != 0) return fail_errno(errno == ENOENT ? ENOTDIR : errno);
  invalidate_listing(r.parent_host);
  return true;
}

bool int21_rmdir(const char* path) {
  Resolved r;
  if (!resolve(path, Want::kExisting, &r)) {
    if (last_error == kDosFileNotFound) last_error = kDosPathNotFound;
    return false;
  }
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(kDosPathNotFound);
  if (is_a_cwd(r.host)) return fail(kDosCurrentDirectory);
  if (r.comps.empty()) return fail(kDosAccessDenied);
  if (rmdir(r.host.c_str()) != 0) return fail_errno(errno);
  invalidate_listing(r.parent_host);
  invalidate_listing(r.host);
  return true;
}

bool int21_delete(const char* path) {
  if (printer_port_of(path) != 0) return fail(kDosAccessDenied);
  Resolved r;
  if (!resolve(path, Want::kExisting, &r)) return false;
  uint8_t attr;
  struct stat st = r.st;
  if (r.comps.empty() || !entry_attr(r.host, r.comps.back(), &attr, &st, r.stat_taken)) {
    return fail(kDosAccessDenied);
  }
  if (attr & (kAttrDirectory | kAttrReadOnly)) return fail(kDosAccessDenied);
  // The directory's listing brought up to date (read again only when it was
  // read too soon after a change to be trusted) and its status just before, so
  // that the listing only loses the entry instead of being read again.
  int listing_error = 0;
  dir_listing(r.parent_host, &listing_error);
  struct stat dir_before;
  const bool dir_known = stat(r.parent_host.c_str(), &dir_before) == 0;
  if (unlink(r.host.c_str()) != 0) return fail_errno(errno);
  if (dir_known) {
    listing_removed(r.parent_host, r.comps.back(), dir_before);
  } else {
    invalidate_listing(r.parent_host);
  }
  return true;
}

bool int21_rename(const char* from, const char* to) {
  Resolved src, dst;
  if (!resolve(from, Want::kExisting, &src)) return false;
  if (!resolve(to, Want::kMaybeNew, &dst)) return false;
  if (src.drive != dst.drive) return fail(kDosNotSameDevice);
  if (dst.exists || src.comps.empty()) return fail(kDosAccessDenied);
  // A drive's current directory, or one above it, stays where it is.
  if (holds_a_cwd(src.host)) return fail(kDosAccessDenied);
  // A rename never replaces: a name taken since the check above fails too.
  int r = renameat2(AT_FDCWD, src.host.c_str(), AT_FDCWD, dst.host.c_str(), RENAME_NOREPLACE);
  if (r != 0 && (errno == EINVAL || errno == ENOSYS))
    r = rename(src.host.c_str(), dst.host.c_str());
  if (r != 0) return errno == EEXIST ? fail(kDosAccessDenied) : fail_errno(errno);
  invalidate_listing(src.parent_host);
  invalidate_listing(dst.parent_host);
  return true;
}

bool int21_get_attr(const char* path, uint8_t* attr) {
  Resolved r;
  if (!resolve(path, Want::kExisting, &r)) return false;
  std::string name = r.comps.empty() ? std::string() : r.comps.back();
  if (!entry_attr(r.host, name, attr, &r.st, r.stat_taken)) return fail(kDosFileNotFound);
  return true;
}

bool int21_set_attr(const char* path, uint8_t attr) {
  Resolved r;
  if (!resolve(path, Want::kExisting, &r)) return false;
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return fail_errno(errno);
  if (S_ISDIR(st.st_mode)) return true;  // directories carry no attribute of their own
  if (!S_ISREG(st.st_mode) || (attr & (kAttrVolume | kAttrDirectory))) {
    return fail(kDosAccessDenied);
  }
  // Only read-only maps onto the host; hidden follows the name, archive is always on.
  mode_t mode = st.st_mode & 07777;
  if (attr & kAttrReadOnly) {
    mode &= ~mode_t{0222};
  } else if (read_only(r.host, st)) {
    mode |= (0222 & ~current_umask()) | 0200;
  }
  if (mode != (st.st_mode & 07777) && chmod(r.host.c_str(), mode) != 0) return fail_errno(errno);
  return true;
}

bool find_in_host_names(const FindNeedle& needle, void (*hit)(void* ctx, const char* name),
                        void* ctx) {
  Resolved r;
  if (!resolve("*.*", Want::kPattern, &r)) return false;
  int error = 0;
  const auto listing = dir_listing(r.host, &error);
  if (!listing) return false;
  // One scan over all the names as the directory read gave them, each ended by
  // a NUL that no match holds; the names matched are marked by where they begin.
  const NameTable& t = listing->entries;
  const char* bytes = t.host_bytes.data();
  const size_t size = t.host_bytes.size();
  std::vector<uint64_t> begins;  // a bit for each byte that begins a matched name
  for (size_t p = find_forward(needle, reinterpret_cast<const uint8_t*>(bytes), size, 0);
       p != kFindNone;) {
    size_t b = p;
    while (b > 0 && bytes[b - 1] != '\0') --b;
    if (begins.empty()) begins.resize(size / 64 + 1);
    begins[b / 64] |= uint64_t{1} << (b % 64);
    const void* nul = std::memchr(bytes + p, '\0', size - p);
    if (nul == nullptr) break;
    p = find_forward(needle, reinterpret_cast<const uint8_t*>(bytes), size,
                     size_t(static_cast<const char*>(nul) - bytes) + 1);
  }
  if (begins.empty()) return true;
  for (size_t i = 0; i < t.size(); ++i) {
    const uint32_t at = t.host_at[i];
    if (!(begins[at / 64] >> (at % 64) & 1)) continue;
    char name[13] = {};
    std::memcpy(name, t.short_names[i].data(), 12);
    hit(ctx, name);
  }
  return true;
}

}  // namespace pc
