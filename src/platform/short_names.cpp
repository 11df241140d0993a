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

namespace {

struct NameChars {
  bool ok[256] = {};
  constexpr NameChars() {
    for (int b = 0x21; b < 256; ++b) ok[b] = b != 0x7F;
    for (const char* c = "\"*+,./:;<=>?[\\]|"; *c; ++c) ok[static_cast<uint8_t>(*c)] = false;
  }
};
constexpr NameChars kNameChars;

}  // namespace

bool dos_name_char(uint8_t b) { return kNameChars.ok[b]; }

bool host_to_cp437(std::string_view utf8, std::string* out) {
  // ASCII, most names, is the same in both.
  bool ascii = true;
  for (char c : utf8) ascii &= static_cast<uint8_t>(c) < 0x80;
  if (ascii) {
    out->assign(utf8);
    return true;
  }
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
  // Most names are short ASCII ones: checked and upper-cased in one pass.
  if (host_name.size() <= 12) {
    char up[12];
    size_t dot = std::string_view::npos;
    size_t i = 0;
    for (; i < host_name.size(); ++i) {
      const auto b = static_cast<uint8_t>(host_name[i]);
      if (b >= 0x80) break;
      if (b == '.' && dot == std::string_view::npos) {
        dot = i;
        up[i] = '.';
        continue;
      }
      const uint8_t u = b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b;
      if (!kNameChars.ok[u]) return false;
      up[i] = static_cast<char>(u);
    }
    if (i == host_name.size()) {
      const size_t n = host_name.size();
      const size_t base_len = dot == std::string_view::npos ? n : dot;
      if (base_len == 0 || base_len > 8) return false;
      if (dot != std::string_view::npos && (n - dot - 1 == 0 || n - dot - 1 > 3)) return false;
      short_name->assign(up, n);
      return true;
    }
  }
  // More than 12 characters never fit (a byte that is no UTF-8 lead byte
  // continues a character, or the name is no UTF-8 and fits nothing).
  size_t chars = 0;
  for (char c : host_name) chars += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  if (chars > 12) return false;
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

uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

void index_init(NameIndex* index, size_t entries) {
  size_t n = 16;
  while (n < entries + entries / 3) n *= 2;
  index->slots.assign(n, NameIndex::kFree);
}

// Puts `entry` under `key` unless an entry with an equal key is there already;
// key_of gives the key of an entry in the table.
template <typename KeyOf>
bool index_insert(NameIndex* index, std::string_view key, uint32_t entry, KeyOf key_of) {
  const size_t mask = index->slots.size() - 1;
  for (size_t i = hash_of(key) & mask;; i = (i + 1) & mask) {
    uint32_t& s = index->slots[i];
    if (s == NameIndex::kFree) {
      s = entry;
      return true;
    }
    if (key_of(s) == key) return false;
  }
}

template <typename KeyOf>
int index_find(const NameIndex& index, std::string_view key, KeyOf key_of) {
  if (index.slots.empty()) return -1;
  const size_t mask = index.slots.size() - 1;
  for (size_t i = hash_of(key) & mask;; i = (i + 1) & mask) {
    const uint32_t s = index.slots[i];
    if (s == NameIndex::kFree) return -1;
    if (key_of(s) == key) return static_cast<int>(s);
  }
}

// The key of by_upper: the host name in code page 437, upper-cased; empty when
// the name has no code page 437 form.
std::string upper_key(std::string_view host) {
  std::string cp;
  if (!host_to_cp437(host, &cp)) return std::string();
  return upper_cp437(cp);
}

// Names as the directory read gives them: back to back, each ended by a NUL.
struct ReadNames {
  std::vector<char> bytes;
  std::vector<uint32_t> at;
  std::vector<uint8_t> kinds;  // one a name, or none
  void add(std::string_view name) {
    at.push_back(static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back('\0');
  }
};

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

// The 8.3 name a new host name gets: its own when it fits and no other file has
// had it, else the first BASE~N.EXT not taken. `next_number` carries N on per
// BASE.EXT, so a run of similar names costs one try each.
template <typename Taken>
std::string new_short_name(std::string_view host, Taken taken, const AbsentMap& absent,
                           std::unordered_map<std::string, uint32_t>* next_number) {
  auto is_taken = [&](const std::string& s) {
    return taken(s) || (!absent.empty() && absent.count(s) != 0);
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

// The host names of `read` into the listing's table: sorted by byte order (by
// an 8-byte big-endian prefix first; names hold no NUL, so a shorter name's
// zero padding sorts it first), ".", ".." and doubles left out.
void sort_names(ReadNames read, DirListing* listing) {
  const bool with_kinds = read.kinds.size() == read.at.size();
  NameTable& entries = listing->entries;
  {
    struct Key {
      uint64_t prefix;
      uint32_t index;
    };
    const char* base = read.bytes.data();
    std::vector<Key> keys(read.at.size());
    for (uint32_t i = 0; i < keys.size(); ++i) {
      const char* n = base + read.at[i];
      uint64_t p = 0;
      size_t k = 0;
      for (; k < 8 && n[k] != '\0'; ++k) p = p << 8 | static_cast<uint8_t>(n[k]);
      if (k > 0 && k < 8) p <<= 8 * (8 - k);
      keys[i] = {p, i};
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return std::strcmp(base + read.at[a.index], base + read.at[b.index]) < 0;
    });
    entries.host_at.reserve(keys.size());
    if (with_kinds) listing->kinds.reserve(keys.size());
    std::string_view last;
    for (const Key& k : keys) {
      std::string_view n = base + read.at[k.index];
      if (n == "." || n == ".." || n.empty()) continue;
      if (!entries.host_at.empty() && n == last) continue;
      last = n;
      entries.host_at.push_back(read.at[k.index]);
      if (with_kinds) listing->kinds.push_back(read.kinds[k.index]);
    }
  }
  entries.host_bytes = std::move(read.bytes);
  entries.short_names.assign(entries.size(), std::array<char, 12>{});
}

// The listing of names read in any order, in a directory the run remembers as
// `m`: names it has seen keep their 8.3 names; names gone since keep theirs
// reserved; new names get theirs.
std::shared_ptr<const DirListing> build_in(DirMemory& m, ReadNames read) {
  auto listing = std::make_shared<DirListing>();
  listing->absent = m.absent;
  sort_names(std::move(read), listing.get());
  NameTable& entries = listing->entries;
  AbsentMap& absent = *m.absent;

  auto set_short = [&entries](uint32_t i, std::string_view name) {
    std::array<char, 12>& s = entries.short_names[i];
    s.fill('\0');
    std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), s.size()), s.begin());
  };
  // The 8.3 names given so far, which no later entry may take.
  NameIndex& taken = listing->by_short;
  index_init(&taken, entries.size());
  auto short_of = [&entries](uint32_t e) { return entries.short_name(e); };
  auto keep = [&](uint32_t i, std::string_view name) {
    set_short(i, name);
    index_insert(&taken, name, i, short_of);
  };

  // Names seen before keep their 8.3 names: a walk along the last listing, both
  // sorted by host name; the names that have gone since are set aside.
  std::vector<uint32_t> fresh;
  const NameTable* before = m.last ? &m.last->entries : nullptr;
  auto set_aside = [&](size_t b) {
    absent.emplace(std::string(before->short_name(b)), std::string(before->host(b)));
    m.absent_short.emplace(std::string(before->host(b)), std::string(before->short_name(b)));
  };
  size_t b = 0;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const std::string_view host = entries.host(i);
    if (before) {
      for (; b < before->size() && before->host(b) < host; ++b) set_aside(b);
      if (b < before->size() && before->host(b) == host) {
        keep(i, before->short_name(b++));
        continue;
      }
    }
    if (!m.absent_short.empty()) {
      auto it = m.absent_short.find(std::string(host));
      if (it != m.absent_short.end()) {
        keep(i, it->second);
        absent.erase(it->second);
        m.absent_short.erase(it);
        continue;
      }
    }
    fresh.push_back(i);
  }
  for (; before && b < before->size(); ++b) set_aside(b);

  // New names: those that fit keep them (of several that fit the same way, as
  // README.TXT and readme.txt, the first in sorted order), then the others get
  // BASE~N.EXT, N counting from 1 per BASE.EXT in sorted order.
  std::vector<uint32_t> need_alias;
  for (uint32_t i : fresh) {
    std::string fit;
    if (fits_8_3(entries.host(i), &fit) && (absent.empty() || absent.count(fit) == 0)) {
      set_short(i, fit);
      if (index_insert(&taken, fit, i, short_of)) continue;
      set_short(i, "");
    }
    need_alias.push_back(i);
  }
  auto is_taken = [&](const std::string& s) { return index_find(taken, s, short_of) >= 0; };
  for (uint32_t i : need_alias)
    keep(i, new_short_name(entries.host(i), is_taken, absent, &m.next_number));
  m.last = listing;
  return listing;
}

}  // namespace

std::shared_ptr<const DirListing> build_listing(std::vector<std::string> names,
                                                std::vector<uint8_t> kinds) {
  ReadNames read;
  for (const std::string& n : names) read.add(n);
  if (kinds.size() == names.size()) read.kinds = std::move(kinds);
  DirMemory m;
  auto listing = build_in(m, std::move(read));
  m.last.reset();
  return listing;
}

int DirListing::find_host(std::string_view host) const {
  size_t lo = 0, hi = entries.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (entries.host(mid) < host) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == entries.size() || entries.host(lo) != host) return -1;
  return static_cast<int>(lo);
}

int DirListing::lookup(std::string_view typed, std::string* absent_host) const {
  auto gone = [&](const std::string& s) {
    if (!absent) return false;
    auto it = absent->find(s);
    if (it == absent->end()) return false;
    if (absent_host) *absent_host = it->second;
    return true;
  };
  auto short_of = [this](uint32_t e) { return entries.short_name(e); };
  std::string name(typed);
  if (int i = index_find(by_short, name, short_of); i >= 0) return i;
  // A host name typed exactly is that file, even where it is also the 8.3 name
  // of a file that is gone: a file renamed or copied to that name must be found
  // by it, or a later rename or create would fall on it unseen.
  int exact = find_host(cp437_to_utf8(typed, false));
  if (exact >= 0) return exact;
  if (gone(name)) return -1;
  std::string up = upper_cp437(typed);
  if (int i = index_find(by_short, up, short_of); i >= 0) return i;
  if (gone(up)) return -1;
  // Host names without regard to case are looked up least often: their table is
  // made the first time.
  auto upper_of = [this](uint32_t e) { return upper_key(entries.host(e)); };
  if (by_upper.slots.empty() && !entries.empty()) {
    index_init(&by_upper, entries.size());
    for (uint32_t e = 0; e < entries.size(); ++e) {
      std::string key = upper_of(e);
      if (!key.empty()) index_insert(&by_upper, key, e, upper_of);
    }
  }
  return index_find(by_upper, up, upper_of);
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
uint64_t changes = 0;

int64_t ns_of(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t now_ns() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return ns_of(t);
}

bool read_names(const std::string& dir, ReadNames* names, int* error) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    *error = errno;
    return false;
  }
  errno = 0;
  while (dirent* e = readdir(d)) {
    names->add(e->d_name);
    names->kinds.push_back(e->d_type);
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
  ++changes;
  int64_t read_at = now_ns();
  ReadNames names;
  if (!read_names(host_dir, &names, error)) return nullptr;
  auto listing = build_in(memories()[host_dir], std::move(names));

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

bool cached_short_entry(const std::string& host_dir, std::string_view short_name,
                        std::string* host_name, uint8_t* kind) {
  auto it = cache().find(host_dir);
  if (it == cache().end()) return false;
  const DirListing& listing = *it->second.listing;
  const int i = index_find(listing.by_short, short_name,
                           [&listing](uint32_t e) { return listing.entries.short_name(e); });
  if (i < 0) return false;
  *host_name = std::string(listing.entries.host(i));
  if (kind)
    *kind = size_t(i) < listing.kinds.size() ? listing.kinds[size_t(i)] : uint8_t(DT_UNKNOWN);
  return true;
}

uint64_t listing_changes() { return changes; }

void invalidate_listing(const std::string& host_dir) {
  ++changes;
  cache().erase(host_dir);
}

void forget_listings() {
  ++changes;
  cache().clear();
  memories().clear();
}

std::string short_name_in(const std::string& host_dir, const std::string& host_name) {
  int error = 0;
  if (auto listing = dir_listing(host_dir, &error)) {
    int i = listing->find_host(host_name);
    if (i >= 0) return std::string(listing->entries[i].short_name);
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
      *short_name = std::string(listing->entries[i].short_name);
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
    *short_name = std::string(m.last->entries[i].short_name);
    return true;
  }
  const DirListing& last = *m.last;
  auto taken = [&last](const std::string& s) {
    return index_find(last.by_short, s,
                      [&last](uint32_t e) { return last.entries.short_name(e); }) >= 0;
  };
  *short_name = new_short_name(host_name, taken, *m.absent, &m.next_number);
  m.absent->emplace(*short_name, host_name);
  m.absent_short.emplace(host_name, *short_name);
  return true;
}

}  // namespace pc::dosfs
