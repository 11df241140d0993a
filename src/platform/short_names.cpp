// 8.3 short names: the names that fit, the aliases of the others, and the cache
// of directory listings they are computed from.
#include "platform/short_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace pc::dosfs {

uint8_t cp437_upper(uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<uint8_t>(b - 0x20);
  switch (b) {
    case 0x81:
      return 0x9A;  // u umlaut
    case 0x82:
      return 0x90;  // e acute
    case 0x84:
      return 0x8E;  // a umlaut
    case 0x86:
      return 0x8F;  // a ring
    case 0x87:
      return 0x80;  // c cedilla
    case 0x91:
      return 0x92;  // ae
    case 0x94:
      return 0x99;  // o umlaut
    case 0xA4:
      return 0xA5;  // n tilde
    default:
      return b;
  }
}

bool dos_name_char(uint8_t b) {
  if (b <= 0x20 || b == 0x7F) return false;
  return std::strchr("\"*+,./:;<=>?[\\]|", b) == nullptr;
}

bool host_to_cp437(std::string_view utf8, std::string* out) {
  out->clear();
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c;
    size_t len = utf8_decode(utf8.data() + i, utf8.size() - i, &c);
    uint8_t b;
    if (len == 0 || !unicode_to_cp437(c, &b)) return false;
    out->push_back(static_cast<char>(b));
    i += len;
  }
  return true;
}

bool fits_8_3(std::string_view host_name, std::string* short_name) {
  std::string s;
  if (!host_to_cp437(host_name, &s)) return false;
  size_t dot = s.find('.');
  size_t base_len = dot == std::string::npos ? s.size() : dot;
  if (base_len == 0 || base_len > 8) return false;
  if (dot != std::string::npos) {
    size_t ext_len = s.size() - dot - 1;
    if (ext_len == 0 || ext_len > 3) return false;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == dot) continue;
    s[i] = static_cast<char>(cp437_upper(static_cast<uint8_t>(s[i])));
    if (!dos_name_char(static_cast<uint8_t>(s[i]))) return false;
  }
  *short_name = std::move(s);
  return true;
}

namespace {

// Up to `max` DOS characters of a piece of a host name: upper-cased, and '_' for
// whatever DOS does not allow or code page 437 lacks (an invalid UTF-8 byte too).
std::string alias_piece(std::string_view utf8, size_t max) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size() && out.size() < max) {
    char32_t c;
    size_t len = utf8_decode(utf8.data() + i, utf8.size() - i, &c);
    uint8_t b = '_';
    if (len == 0) {
      len = 1;
    } else if (unicode_to_cp437(c, &b)) {
      b = cp437_upper(b);
      if (!dos_name_char(b)) b = '_';
    } else {
      b = '_';
    }
    out.push_back(static_cast<char>(b));
    i += len;
  }
  return out;
}

// BASE and EXT of the alias of a host name: leading dots dropped, the extension
// taken from after the last dot.
void alias_stem(std::string_view host, std::string* base, std::string* ext) {
  size_t start = host.find_first_not_of('.');
  std::string_view rest = start == std::string_view::npos ? std::string_view{} : host.substr(start);
  size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) {
    *base = alias_piece(rest, 6);
    ext->clear();
  } else {
    *base = alias_piece(rest.substr(0, dot), 6);
    *ext = alias_piece(rest.substr(dot + 1), 3);
  }
  if (base->empty()) base->assign(1, '_');
}

std::string make_alias(const std::string& base, const std::string& ext, uint32_t n) {
  std::string tail(1, '~');
  tail += std::to_string(n);
  std::string s = base.substr(0, 8 - std::min<size_t>(tail.size(), 7));
  s += tail;
  if (!ext.empty()) {
    s += '.';
    s += ext;
  }
  return s;
}

std::string upper_cp437(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(cp437_upper(static_cast<uint8_t>(ch)));
  return out;
}

}  // namespace

namespace {

using AbsentMap = std::unordered_map<std::string, std::string>;

// What a run remembers of one directory: its latest listing, and the 8.3 names
// given to host names it does not hold now. Kept for the whole run, so that an
// 8.3 name never moves to another file.
struct DirMemory {
  std::shared_ptr<const DirListing> last;
  std::shared_ptr<AbsentMap> absent = std::make_shared<AbsentMap>();  // 8.3 name -> host name
  std::unordered_map<std::string, std::string> absent_short;          // host name -> 8.3 name
  // The next N to try per BASE.EXT: numbers only grow, so a run of similar
  // names costs one try each.
  std::unordered_map<std::string, uint32_t> next_number;
};

std::unordered_map<std::string, DirMemory>& memories() {
  static std::unordered_map<std::string, DirMemory> dirs;
  return dirs;
}

void drop_dot_entries(std::vector<std::string>* names) {
  names->erase(
      std::remove_if(names->begin(), names->end(),
                     [](const std::string& n) { return n == "." || n == ".." || n.empty(); }),
      names->end());
  std::sort(names->begin(), names->end());
  names->erase(std::unique(names->begin(), names->end()), names->end());
}

// The 8.3 name a new host name gets: its own when it fits and no other file has
// had it, else the first BASE~N.EXT not taken. `next_number` carries N on per
// BASE.EXT, so a run of similar names costs one try each.
std::string new_short_name(const std::string& host,
                           const std::unordered_map<std::string, uint32_t>& taken,
                           const AbsentMap& absent,
                           std::unordered_map<std::string, uint32_t>* next_number) {
  auto is_taken = [&](const std::string& s) {
    return taken.count(s) != 0 || (!absent.empty() && absent.count(s) != 0);
  };
  std::string fit;
  if (fits_8_3(host, &fit) && !is_taken(fit)) return fit;
  std::string base, ext;
  alias_stem(host, &base, &ext);
  uint32_t& n = next_number->try_emplace(base + "." + ext, 1).first->second;
  std::string alias;
  do {
    alias = make_alias(base, ext, n++);
  } while (is_taken(alias));
  return alias;
}

// The listing of `names` in a directory the run remembers as `m`: names it has
// seen keep their 8.3 names; names gone since keep theirs reserved.
std::shared_ptr<const DirListing> build_in(
    DirMemory& m, std::vector<std::string> names,
    const std::unordered_map<std::string, uint8_t>* kinds = nullptr) {
  drop_dot_entries(&names);
  auto listing = std::make_shared<DirListing>();
  listing->absent = m.absent;
  std::vector<NameEntry>& entries = listing->entries;
  entries.resize(names.size());
  auto& taken = listing->by_short;
  taken.reserve(names.size());
  AbsentMap& absent = *m.absent;

  // Names seen before keep their 8.3 names: a walk along the last listing, both
  // sorted by host name; the names that have gone since are set aside.
  std::vector<uint32_t> fresh;
  const std::vector<NameEntry>* before = m.last ? &m.last->entries : nullptr;
  size_t b = 0;
  for (uint32_t i = 0; i < names.size(); ++i) {
    entries[i].host = std::move(names[i]);
    const std::string& host = entries[i].host;
    if (before) {
      for (; b < before->size() && (*before)[b].host < host; ++b) {
        absent.emplace((*before)[b].short_name, (*before)[b].host);
        m.absent_short.emplace((*before)[b].host, (*before)[b].short_name);
      }
      if (b < before->size() && (*before)[b].host == host) {
        entries[i].short_name = (*before)[b++].short_name;
        taken.emplace(entries[i].short_name, i);
        continue;
      }
    }
    if (!m.absent_short.empty()) {
      auto it = m.absent_short.find(host);
      if (it != m.absent_short.end()) {
        entries[i].short_name = std::move(it->second);
        absent.erase(entries[i].short_name);
        m.absent_short.erase(it);
        taken.emplace(entries[i].short_name, i);
        continue;
      }
    }
    fresh.push_back(i);
  }
  for (; before && b < before->size(); ++b) {
    absent.emplace((*before)[b].short_name, (*before)[b].host);
    m.absent_short.emplace((*before)[b].host, (*before)[b].short_name);
  }

  // New names: those that fit keep them (of several that fit the same way, as
  // README.TXT and readme.txt, the first in sorted order), then the others get
  // BASE~N.EXT, N counting from 1 per BASE.EXT in sorted order.
  std::vector<uint32_t> need_alias;
  for (uint32_t i : fresh) {
    std::string fit;
    if (fits_8_3(entries[i].host, &fit) && (absent.empty() || absent.count(fit) == 0) &&
        taken.emplace(fit, i).second) {
      entries[i].short_name = std::move(fit);
    } else {
      need_alias.push_back(i);
    }
  }
  for (uint32_t i : need_alias) {
    entries[i].short_name = new_short_name(entries[i].host, taken, absent, &m.next_number);
    taken.emplace(entries[i].short_name, i);
  }

  listing->by_upper.reserve(entries.size());
  std::string cp;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    if (host_to_cp437(entries[i].host, &cp)) listing->by_upper.emplace(upper_cp437(cp), i);
  }
  if (kinds != nullptr) {
    listing->kinds.reserve(entries.size());
    for (const NameEntry& e : entries) {
      auto it = kinds->find(e.host);
      listing->kinds.push_back(it == kinds->end() ? uint8_t{DT_UNKNOWN} : it->second);
    }
  }
  m.last = listing;
  return listing;
}

}  // namespace

std::shared_ptr<const DirListing> build_listing(std::vector<std::string> names) {
  DirMemory m;
  auto listing = build_in(m, std::move(names));
  m.last.reset();
  return listing;
}

int DirListing::find_host(std::string_view host) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), host,
                             [](const NameEntry& e, std::string_view h) { return e.host < h; });
  if (it == entries.end() || it->host != host) return -1;
  return static_cast<int>(it - entries.begin());
}

int DirListing::lookup(std::string_view typed, std::string* absent_host) const {
  auto gone = [&](const std::string& s) {
    if (!absent) return false;
    auto it = absent->find(s);
    if (it == absent->end()) return false;
    if (absent_host) *absent_host = it->second;
    return true;
  };
  std::string name(typed);
  if (auto it = by_short.find(name); it != by_short.end()) return static_cast<int>(it->second);
  if (gone(name)) return -1;
  int exact = find_host(cp437_to_utf8(typed, false));
  if (exact >= 0) return exact;
  std::string up = upper_cp437(typed);
  if (auto it = by_short.find(up); it != by_short.end()) return static_cast<int>(it->second);
  if (gone(up)) return -1;
  if (auto it = by_upper.find(up); it != by_upper.end()) return static_cast<int>(it->second);
  return -1;
}

namespace {

// A listing is trusted only when the directory's last change lies this far before
// the moment the listing was read: file systems stamp changes coarsely (FAT in
// 2-second steps), so a change in the same tick would otherwise go unseen.
constexpr int64_t kRacyNs = 2'000'000'000;   // stamps in whole seconds
constexpr int64_t kRacyFineNs = 50'000'000;  // stamps in nanoseconds, taken at each tick
constexpr size_t kCachedDirs = 64;
constexpr size_t kCachedNames = 400'000;  // a few huge directories at most

struct CachedDir {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime_ns = 0, ctime_ns = 0, read_ns = 0;
  uint64_t last_use = 0;
  std::shared_ptr<const DirListing> listing;
};

std::unordered_map<std::string, CachedDir>& cache() {
  static std::unordered_map<std::string, CachedDir> dirs;
  return dirs;
}
uint64_t use_clock = 0;

int64_t ns_of(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t now_ns() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return ns_of(t);
}

bool read_names(const std::string& dir, std::vector<std::string>* names,
                std::unordered_map<std::string, uint8_t>* kinds, int* error) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    *error = errno;
    return false;
  }
  errno = 0;
  while (dirent* e = readdir(d)) {
    names->emplace_back(e->d_name);
    kinds->emplace(e->d_name, e->d_type);
  }
  int err = errno;
  closedir(d);
  if (err != 0) {
    *error = err;
    return false;
  }
  return true;
}

// How long after a directory's change a listing read may have missed another
// change with the same stamp: a tick or two where stamps carry nanoseconds,
// two seconds where they are whole seconds.
int64_t racy_ns(const struct stat& st) {
  const bool coarse = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  return coarse ? kRacyNs : kRacyFineNs;
}

}  // namespace

std::shared_ptr<const DirListing> dir_listing(const std::string& host_dir, int* error) {
  struct stat st;
  if (stat(host_dir.c_str(), &st) != 0) {
    *error = errno;
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = ENOTDIR;
    return nullptr;
  }
  auto& dirs = cache();
  auto it = dirs.find(host_dir);
  if (it != dirs.end()) {
    CachedDir& c = it->second;
    if (c.dev == st.st_dev && c.ino == st.st_ino && c.mtime_ns == ns_of(st.st_mtim) &&
        c.ctime_ns == ns_of(st.st_ctim) && c.read_ns - c.mtime_ns > racy_ns(st)) {
      c.last_use = ++use_clock;
      return c.listing;
    }
  }
  int64_t read_at = now_ns();
  std::vector<std::string> names;
  std::unordered_map<std::string, uint8_t> kinds;
  if (!read_names(host_dir, &names, &kinds, error)) return nullptr;
  auto listing = build_in(memories()[host_dir], std::move(names), &kinds);

  if (it != dirs.end()) dirs.erase(it);
  // The largest listing is not counted against the budget: one huge directory
  // stays cached while the small ones around it (its parents, listed for every
  // path) come and go, or it would be read again at each of them.
  auto over_budget = [&dirs, &listing] {
    size_t held = listing->entries.size(), largest = held;
    for (const auto& [path, dir] : dirs) {
      held += dir.listing->entries.size();
      largest = std::max(largest, dir.listing->entries.size());
    }
    return held - largest > kCachedNames;
  };
  while (!dirs.empty() && (dirs.size() >= kCachedDirs || over_budget())) {
    auto oldest = std::min_element(dirs.begin(), dirs.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    dirs.erase(oldest);
  }
  CachedDir& c = dirs[host_dir];
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.mtime_ns = ns_of(st.st_mtim);
  c.ctime_ns = ns_of(st.st_ctim);
  c.read_ns = read_at;
  c.last_use = ++use_clock;
  c.listing = listing;
  return listing;
}

void invalidate_listing(const std::string& host_dir) { cache().erase(host_dir); }

void forget_listings() {
  cache().clear();
  memories().clear();
}

std::string short_name_in(const std::string& host_dir, const std::string& host_name) {
  int error = 0;
  if (auto listing = dir_listing(host_dir, &error)) {
    int i = listing->find_host(host_name);
    if (i >= 0) return listing->entries[i].short_name;
  }
  std::string fit;
  if (fits_8_3(host_name, &fit)) return fit;
  std::string base, ext;
  alias_stem(host_name, &base, &ext);
  return make_alias(base, ext, 1);
}

}  // namespace pc::dosfs

namespace pc::dosfs {

bool bind_short_name(const std::string& host_dir, const std::string& host_name,
                     std::string* short_name, bool* exists, int* error) {
  const std::string path = host_dir + (host_dir == "/" ? "" : "/") + host_name;
  struct stat st;
  *exists = lstat(path.c_str(), &st) == 0;
  auto known = memories().find(host_dir);
  if (*exists || known == memories().end() || !known->second.last) {
    // A name the directory holds, or a directory not listed yet in this run: as
    // the listing has it now.
    auto listing = dir_listing(host_dir, error);
    if (!listing) return false;
    const int i = listing->find_host(host_name);
    if (i >= 0) {
      *short_name = listing->entries[i].short_name;
      return true;
    }
    *exists = false;
    known = memories().find(host_dir);
  }
  DirMemory& m = known->second;
  auto it = m.absent_short.find(host_name);
  if (it != m.absent_short.end()) {
    *short_name = it->second;
    return true;
  }
  const int i = m.last->find_host(host_name);
  if (i >= 0) {  // listed, gone since: its own name stays reserved for it
    *short_name = m.last->entries[i].short_name;
    return true;
  }
  *short_name = new_short_name(host_name, m.last->by_short, *m.absent, &m.next_number);
  m.absent->emplace(*short_name, host_name);
  m.absent_short.emplace(host_name, *short_name);
  return true;
}

}  // namespace pc::dosfs
