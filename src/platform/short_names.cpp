// 8.3 short names: the names that fit, the aliases of the others, and the cache
// of directory listings they are computed from.
#include "platform/short_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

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

unsigned listing_threads = 4;
// A thread here can start a millisecond late: fewer names are done sooner on one.
size_t listing_names_a_thread = 131072;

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

// The slot a hash starts at in a table of n slots: the hash's high bits scaled
// to n, so n need not be a power of two.
inline size_t slot_of(uint64_t hash, size_t n) {
  return static_cast<size_t>((static_cast<unsigned __int128>(hash) * n) >> 64);
}

void index_init(NameIndex* index, size_t entries) {
  index->slots.assign(std::max<size_t>(16, entries + entries / 3 + 1), NameIndex::kFree);
}

// Puts `entry` under `key` unless an entry with an equal key is there already;
// key_of gives the key of an entry in the table.
template <typename KeyOf>
bool index_insert(NameIndex* index, std::string_view key, uint32_t entry, KeyOf key_of) {
  const size_t n = index->slots.size();
  for (size_t i = slot_of(hash_of(key), n);; i = i + 1 == n ? 0 : i + 1) {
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
  const size_t n = index.slots.size();
  for (size_t i = slot_of(hash_of(key), n);; i = i + 1 == n ? 0 : i + 1) {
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
  // `last` holds only the entries whose 8.3 name is not their own name (see
  // remember_compactly); the others get theirs again when next listed.
  bool compact = false;
  uint64_t last_use = 0;
};

std::unordered_map<std::string, DirMemory>& memories() {
  static std::unordered_map<std::string, DirMemory> dirs;
  return dirs;
}
uint64_t memory_clock = 0;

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

// How many parts n items are worked in: one a thread, up to listing_threads and
// the machine's threads, each of `per_thread` items at least.
size_t parts_for(size_t n, size_t per_thread) {
  if (n / per_thread < 2 || listing_threads < 2) return 1;
  // Asked once: the C library reads the count from /sys at every call.
  static const size_t hw = std::max(1u, std::thread::hardware_concurrency());
  return std::min<size_t>({listing_threads, hw, n / per_thread});
}

// Runs work(part, parts) for n items on parts_for(n, per_thread) threads; the
// calling thread takes part 0.
template <typename Work>
void in_parallel(size_t n, size_t per_thread, Work work) {
  const size_t parts = parts_for(n, per_thread);
  std::vector<std::thread> pool;
  for (size_t p = 1; p < parts; ++p) pool.emplace_back(work, p, parts);
  work(size_t{0}, parts);
  for (std::thread& t : pool) t.join();
}

// A name to sort: its first 8 bytes big-endian (zero-padded), where it is and
// its kind; so the merge reads the keys alone.
struct NameKey {
  uint64_t prefix;
  uint32_t at;
  uint8_t kind;
};

// Sorts keys by prefix, least significant byte first, each byte a pass of
// counting into `spare` and back (a pass where every key has the same byte is
// left out); the keys end in `keys`.
void sort_by_prefix(NameKey* keys, NameKey* spare, size_t n) {
  if (n < 64) {
    std::sort(keys, keys + n,
              [](const NameKey& a, const NameKey& b) { return a.prefix < b.prefix; });
    return;
  }
  std::vector<std::array<uint32_t, 256>> counts(8);
  for (auto& c : counts) c.fill(0);
  for (size_t i = 0; i < n; ++i)
    for (int b = 0; b < 8; ++b) ++counts[b][keys[i].prefix >> (8 * b) & 0xFF];
  NameKey* from = keys;
  NameKey* to = spare;
  for (int b = 0; b < 8; ++b) {
    std::array<uint32_t, 256>& c = counts[b];
    if (c[from[0].prefix >> (8 * b) & 0xFF] == n) continue;
    uint32_t at = 0;
    for (uint32_t& k : c) {
      const uint32_t here = k;
      k = at;
      at += here;
    }
    for (size_t i = 0; i < n; ++i) to[c[from[i].prefix >> (8 * b) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + n, keys);
}

// The host names of `read` into the listing's table: sorted by byte order (by
// an 8-byte big-endian prefix first; names hold no NUL, so a shorter name's
// zero padding sorts it first), ".", ".." and doubles left out. A large
// directory is sorted in parts on several threads and the parts merged.
void sort_names(ReadNames read, DirListing* listing) {
  const bool with_kinds = read.kinds.size() == read.at.size();
  NameTable& entries = listing->entries;
  {
    const char* base = read.bytes.data();
    const size_t n = read.at.size();
    std::vector<NameKey> keys(n);
    auto less = [base](const NameKey& a, const NameKey& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return std::strcmp(base + a.at, base + b.at) < 0;
    };
    // Part p of `parts` is keys [n * p / parts, n * (p + 1) / parts).
    size_t parts_used = parts_for(n, listing_names_a_thread);
    in_parallel(n, listing_names_a_thread, [&](size_t part, size_t parts) {
      for (size_t i = n * part / parts, to = n * (part + 1) / parts; i < to; ++i) {
        const char* name = base + read.at[i];
        uint64_t p = 0;
        size_t k = 0;
        for (; k < 8 && name[k] != '\0'; ++k) p = p << 8 | static_cast<uint8_t>(name[k]);
        if (k > 0 && k < 8) p <<= 8 * (8 - k);
        keys[i] = {p, read.at[i], with_kinds ? read.kinds[i] : uint8_t{0}};
      }
    });
    std::vector<uint32_t>().swap(read.at);
    std::vector<uint8_t>().swap(read.kinds);
    {
      std::vector<NameKey> spare(n);
      in_parallel(n, listing_names_a_thread, [&](size_t part, size_t parts) {
        const size_t from = n * part / parts, to = n * (part + 1) / parts;
        sort_by_prefix(keys.data() + from, spare.data() + from, to - from);
        // Names that share their first 8 bytes, in order of the rest.
        for (size_t lo = from; lo < to;) {
          size_t hi = lo + 1;
          while (hi < to && keys[hi].prefix == keys[lo].prefix) ++hi;
          if (hi - lo > 1) std::sort(keys.begin() + lo, keys.begin() + hi, less);
          lo = hi;
        }
      });
    }
    entries.host_at.reserve(n);
    if (with_kinds) listing->kinds.reserve(n);
    constexpr uint64_t kDot = uint64_t{'.'} << 56, kDotDot = kDot | uint64_t{'.'} << 48;
    const NameKey* last = nullptr;
    auto take = [&](const NameKey& k) {
      if (k.prefix == kDot || k.prefix == kDotDot || k.prefix == 0) return;  // ".", "..", ""
      if (last && last->prefix == k.prefix && std::strcmp(base + last->at, base + k.at) == 0)
        return;
      last = &k;
      entries.host_at.push_back(k.at);
      if (with_kinds)
        listing->kinds.push_back(k.prefix >> 56 == '.' ? k.kind | DirListing::kDotName : k.kind);
    };
    // The parts merged: the least of their heads, a few at most, each time.
    std::vector<size_t> head(parts_used), end(parts_used);
    for (size_t p = 0; p < parts_used; ++p)
      head[p] = n * p / parts_used, end[p] = n * (p + 1) / parts_used;
    for (;;) {
      size_t best = parts_used;
      for (size_t p = 0; p < parts_used; ++p) {
        if (head[p] == end[p]) continue;
        if (best == parts_used || less(keys[head[p]], keys[head[best]])) best = p;
      }
      if (best == parts_used) break;
      take(keys[head[best]++]);
    }
  }
  entries.host_bytes = std::move(read.bytes);
  entries.short_names.assign(entries.size(), std::array<char, 12>{});
}

// How a new name of a listing gets its 8.3 name.
// kNeedsAlias and up: the entry needs an alias (given by part state - kNeedsAlias).
enum : uint8_t { kKept, kFits, kNeedsAlias };

// A host name's 8.3 form into a 12-byte field, NUL-padded; false when it has none.
bool fits_into(std::string_view host, std::array<char, 12>* out) {
  std::string fit;
  if (!fits_8_3(host, &fit)) return false;
  out->fill('\0');
  std::copy(fit.begin(), fit.end(), out->begin());
  return true;
}

// BASE and EXT of an alias, in 12 bytes: BASE's 1 to 6 characters from byte 0,
// EXT's 0 to 3 from byte 6, their lengths in bytes 9 and 10.
using Stem = std::array<char, 12>;

// An ASCII name's stem, as alias_stem gives it, without a string made.
bool ascii_stem(std::string_view host, Stem* out) {
  for (char c : host)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  size_t start = 0;
  while (start < host.size() && host[start] == '.') ++start;
  const std::string_view rest = host.substr(start);
  const size_t dot = rest.rfind('.');
  auto piece = [](std::string_view from, size_t max, char* to) {
    size_t n = 0;
    for (; n < from.size() && n < max; ++n) {
      uint8_t b = static_cast<uint8_t>(from[n]);
      if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 0x20);
      to[n] = dos_name_char(b) ? static_cast<char>(b) : '_';
    }
    return n;
  };
  Stem s{};
  size_t base = piece(dot == std::string_view::npos ? rest : rest.substr(0, dot), 6, s.data());
  const size_t ext =
      dot == std::string_view::npos ? 0 : piece(rest.substr(dot + 1), 3, s.data() + 6);
  if (base == 0) s[base++] = '_';
  s[9] = static_cast<char>(base);
  s[10] = static_cast<char>(ext);
  *out = s;
  return true;
}

Stem stem_of(std::string_view host) {
  Stem s{};
  if (ascii_stem(host, &s)) return s;
  std::string base, ext;
  alias_stem(host, &base, &ext);
  std::copy(base.begin(), base.end(), s.begin());
  std::copy(ext.begin(), ext.end(), s.begin() + 6);
  s[9] = static_cast<char>(base.size());
  s[10] = static_cast<char>(ext.size());
  return s;
}

std::string stem_key(const Stem& s) {
  return std::string(s.data(), size_t(s[9])) + "." + std::string(s.data() + 6, size_t(s[10]));
}

// The most aliases one BASE.EXT can give: ~N takes the whole base from there on.
constexpr uint32_t kMaxAliasNumber = 9'999'999;

// BASE~N.EXT of a stem, NUL-padded to 12 bytes; N up to kMaxAliasNumber. The
// base gives way to the number: BASE's first 6 characters up to ~9, 5 up to
// ~99, and so on.
std::array<char, 12> make_alias(const Stem& stem, uint32_t n) {
  char digits[10];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  char tail[11];
  tail[0] = '~';
  for (size_t k = 0; k < count; ++k) tail[1 + k] = digits[count - 1 - k];
  const size_t tail_len = std::min<size_t>(1 + count, 8);
  const size_t base_len = std::min<size_t>(size_t(stem[9]), 8 - tail_len);
  std::array<char, 12> out{};
  size_t at = 0;
  for (size_t k = 0; k < base_len; ++k) out[at++] = stem[k];
  for (size_t k = 0; k < tail_len; ++k) out[at++] = tail[k];
  if (stem[10] != 0) {
    out[at++] = '.';
    for (int k = 0; k < stem[10]; ++k) out[at++] = stem[6 + k];
  }
  return out;
}

// The next N of the BASE.EXTs while a listing gives its aliases. Only those
// that have given more than one alias are counted, in the listing's table and
// then in the run's memory of the directory: for any other, a name's first
// try (~1) is free, or taken and the next is free, as a table of every BASE.EXT
// would have it with far more memory.
class StemCounters {
 public:
  explicit StemCounters(const std::unordered_map<std::string, uint32_t>* known)
      : slots_(16), known_(known) {}
  // The N to try first.
  uint32_t start(const Stem& stem) const {
    if (used_ == 0 && known_->empty()) return 1;
    const Slot& s = const_cast<StemCounters*>(this)->find(stem);
    if (s.next != 0) return s.next;
    if (!known_->empty()) {
      auto it = known_->find(stem_key(stem));
      if (it != known_->end()) return it->second;
    }
    return 1;
  }
  // `next` is the N to try after the alias just given.
  void given(const Stem& stem, uint32_t next) {
    if (next <= 2 && (used_ == 0 || find(stem).next == 0)) return;
    if (used_ + 1 > slots_.size() / 4 * 3) grow();
    Slot& s = find(stem);
    if (s.next == 0) ++used_;
    s.stem = stem;
    s.next = next;
  }
  void keep(std::unordered_map<std::string, uint32_t>* known) const {
    for (const Slot& s : slots_) {
      if (s.next == 0) continue;
      uint32_t& n = (*known)[stem_key(s.stem)];
      n = std::max(n, s.next);
    }
  }

 private:
  struct Slot {
    Stem stem{};
    uint32_t next = 0;  // 0: a free slot
  };
  Slot& find(const Stem& stem) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash_of(std::string_view(stem.data(), 11)) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.next == 0 || std::memcmp(s.stem.data(), stem.data(), 11) == 0) return s;
    }
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.next != 0) find(s.stem) = s;
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
  const std::unordered_map<std::string, uint32_t>* known_;
};

// The aliases of the entries that need one, in sorted order: BASE~N.EXT with
// the first N of its BASE.EXT that no entry has and no gone file had.
//
// A large directory's aliases are given on several threads, each taking the
// BASE.EXTs whose EXT and first BASE character fall to it. Two BASE.EXTs give
// the same alias only when they share both (the alias keeps at least one
// character of BASE up to ~999999), so each thread sees every alias that could
// take one of its own, and the result is the one thread's in order. A thread
// that reaches ~1000000 stops them all, and the aliases are given in order on
// one thread.
void give_aliases(DirMemory& m, NameTable& entries, std::vector<uint8_t>& state, size_t aliases,
                  NameIndex* taken) {
  const AbsentMap& absent = *m.absent;
  auto short_of = [&entries](uint32_t e) { return entries.short_name(e); };
  auto gone = [&absent](std::string_view s) {
    return !absent.empty() && absent.count(std::string(s)) != 0;
  };
  const size_t n = entries.size();
  std::atomic<bool> too_many{false};
  std::vector<std::unique_ptr<StemCounters>> counters;
  size_t parts_used = 1;
  auto work = [&](size_t part, size_t parts, bool in_parts) {
    NameIndex own;  // this part's aliases given so far, grown as they come
    size_t owned = 0;
    index_init(&own, in_parts ? aliases / parts : 0);
    auto own_insert = [&](std::string_view alias, uint32_t i) {
      if (owned + 1 > own.slots.size() / 4 * 3) {
        NameIndex bigger;
        index_init(&bigger, own.slots.size() * 2);
        for (uint32_t e : own.slots)
          if (e != NameIndex::kFree) index_insert(&bigger, short_of(e), e, short_of);
        own = std::move(bigger);
      }
      if (!index_insert(&own, alias, i, short_of)) return false;
      ++owned;
      return true;
    };
    StemCounters& next = *counters[part];
    for (uint32_t i = 0; i < n && !too_many; ++i) {
      if (state[i] < kNeedsAlias || (in_parts && state[i] != kNeedsAlias + part)) continue;
      const Stem stem = entries.short_names[i];
      uint32_t number = next.start(stem);
      for (;;) {
        if (number > kMaxAliasNumber) {
          // Past the last number the name has no 8.3 name: only its host name finds it.
          entries.short_names[i] = {};
          break;
        }
        if (in_parts && number >= 1'000'000) {
          too_many = true;
          break;
        }
        entries.short_names[i] = make_alias(stem, number++);
        const std::string_view alias = entries.short_name(i);
        if (gone(alias)) continue;
        if (!in_parts) {
          if (index_insert(taken, alias, i, short_of)) break;
          continue;
        }
        if (index_find(*taken, alias, short_of) < 0 && own_insert(alias, i)) break;
      }
      next.given(stem, number);
    }
  };
  parts_used = parts_for(aliases, listing_names_a_thread);
  if (parts_used > 1) {
    // Each entry's part, from its BASE's first character and its EXT.
    for (uint32_t i = 0; i < n; ++i) {
      if (state[i] != kNeedsAlias) continue;
      const Stem& stem = entries.short_names[i];
      const uint32_t h =
          uint8_t(stem[0]) * 31u + uint8_t(stem[6]) * 7u + uint8_t(stem[7]) + uint8_t(stem[8]) * 3u;
      state[i] = static_cast<uint8_t>(kNeedsAlias + h % parts_used);
    }
    for (size_t p = 0; p < parts_used; ++p)
      counters.push_back(std::make_unique<StemCounters>(&m.next_number));
    std::vector<std::thread> pool;
    for (size_t p = 1; p < parts_used; ++p) pool.emplace_back(work, p, parts_used, true);
    work(0, parts_used, true);
    for (std::thread& t : pool) t.join();
    if (!too_many) {
      for (uint32_t i = 0; i < n; ++i) {
        if (state[i] >= kNeedsAlias && entries.short_names[i][0] != '\0')
          index_insert(taken, entries.short_name(i), i, short_of);
      }
      for (const auto& c : counters) c->keep(&m.next_number);
      return;
    }
    // Every alias again, in order, from the BASE.EXTs as they were.
    for (uint32_t i = 0; i < n; ++i) {
      if (state[i] < kNeedsAlias) continue;
      entries.short_names[i] = stem_of(entries.host(i));
      state[i] = kNeedsAlias;
    }
    counters.clear();
  }
  counters.push_back(std::make_unique<StemCounters>(&m.next_number));
  work(0, 1, false);
  counters[0]->keep(&m.next_number);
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
  std::vector<uint8_t> state(entries.size(), kKept);
  const NameTable* before = m.last ? &m.last->entries : nullptr;
  auto set_aside = [&](size_t b) {
    absent.emplace(std::string(before->short_name(b)), std::string(before->host(b)));
    m.absent_short.emplace(std::string(before->host(b)), std::string(before->short_name(b)));
  };
  size_t b = 0;
  const bool remembered = before != nullptr || !m.absent_short.empty();
  for (uint32_t i = 0; i < entries.size() && !remembered; ++i) state[i] = kFits;
  for (uint32_t i = 0; i < entries.size() && remembered; ++i) {
    const std::string_view host = entries.host(i);
    if (before) {
      for (; b < before->size() && before->host(b) < host; ++b) set_aside(b);
      if (b < before->size() && before->host(b) == host) {
        // A name this layer removed and that has come back is found below,
        // among the names of files gone.
        if (!m.last->is_removed(b)) {
          keep(i, before->short_name(b++));
          continue;
        }
        ++b;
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
    state[i] = kFits;
  }
  for (; before && b < before->size(); ++b) set_aside(b);

  // New names: those that fit keep them (of several that fit the same way, as
  // README.TXT and readme.txt, the first in sorted order), then the others get
  // BASE~N.EXT, N counting from 1 per BASE.EXT in sorted order. What each name
  // fits as, or its BASE.EXT, is worked out on several threads for a large
  // directory; the names are given in order on one.
  in_parallel(entries.size(), listing_names_a_thread, [&](size_t part, size_t parts) {
    const size_t n = entries.size();
    for (size_t i = n * part / parts, to = n * (part + 1) / parts; i < to; ++i) {
      if (state[i] != kFits) continue;
      if (!fits_into(entries.host(i), &entries.short_names[i])) {
        entries.short_names[i] = stem_of(entries.host(i));
        state[i] = kNeedsAlias;
      }
    }
  });
  size_t aliases = 0;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    if (state[i] == kFits) {
      const std::string_view fit = entries.short_name(i);
      if ((absent.empty() || absent.count(std::string(fit)) == 0) &&
          index_insert(&taken, fit, i, short_of))
        continue;
      entries.short_names[i] = stem_of(entries.host(i));
      state[i] = kNeedsAlias;
    }
    aliases += state[i] == kNeedsAlias;
  }
  if (aliases != 0) give_aliases(m, entries, state, aliases, &taken);
  m.last = listing;
  m.compact = false;
  m.last_use = ++memory_clock;
  return listing;
}

// Names kept in compact memories at most, over all directories (about 40 bytes
// each): past it the least recently listed directories are forgotten.
constexpr size_t kRememberedNames = 1'000'000;

// Keeps of a memory's listing only the entries whose 8.3 name is not the one a
// fresh listing gives them first (aliases, and names that lost their own to a
// twin): a listing that is no longer cached then costs its aliases, not all its
// names. Listed again, the others fit as before. (What is lost: a file whose
// 8.3 name is its own name keeps it against a new twin that sorts before it,
// and a gone one's name stays reserved, only while its directory is cached.)
void remember_compactly(DirMemory& m) {
  if (m.compact || !m.last) return;
  const DirListing& full = *m.last;
  ReadNames kept;
  std::vector<std::array<char, 12>> shorts;
  std::string fit;
  for (size_t i = 0; i < full.entries.size(); ++i) {
    if (full.is_removed(i)) continue;
    if (fits_8_3(full.entries.host(i), &fit) && fit == full.entries.short_name(i)) continue;
    kept.add(full.entries.host(i));
    shorts.push_back(full.entries.short_names[i]);
  }
  auto out = std::make_shared<DirListing>();
  out->absent = m.absent;
  out->entries.host_bytes = std::move(kept.bytes);
  out->entries.host_at = std::move(kept.at);
  out->entries.short_names = std::move(shorts);
  index_init(&out->by_short, out->entries.size());
  auto short_of = [&e = out->entries](uint32_t k) { return e.short_name(k); };
  for (uint32_t k = 0; k < out->entries.size(); ++k)
    index_insert(&out->by_short, out->entries.short_name(k), k, short_of);
  m.last = std::move(out);
  m.compact = true;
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
  if (lo == entries.size() || entries.host(lo) != host || is_removed(lo)) return -1;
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
  if (int i = index_find(by_short, name, short_of); i >= 0 && !is_removed(i)) return i;
  // A host name typed exactly is that file, even where it is also the 8.3 name
  // of a file that is gone: a file renamed or copied to that name must be found
  // by it, or a later rename or create would fall on it unseen.
  int exact = find_host(cp437_to_utf8(typed, false));
  if (exact >= 0) return exact;
  if (gone(name)) return -1;
  std::string up = upper_cp437(typed);
  if (int i = index_find(by_short, up, short_of); i >= 0 && !is_removed(i)) return i;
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
  const int i = index_find(by_upper, up, upper_of);
  return i >= 0 && is_removed(i) ? -1 : i;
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
  bool patched = false;  // entries removed since the read (listing_removed)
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

// `size_hint`: the directory's size in bytes, which on most file systems grows
// with its entries' names; the buffers are reserved from it and the room left
// over is never touched.
bool read_names(const std::string& dir, uint64_t size_hint, ReadNames* names, int* error) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    *error = errno;
    return false;
  }
  if (size_hint > 64 * 1024 && size_hint < (uint64_t{1} << 32)) {
    names->bytes.reserve(size_hint);
    names->at.reserve(size_hint / 16);
    names->kinds.reserve(size_hint / 16);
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

// The run's memory of directories whose listings are no longer cached is kept
// compact, and within kRememberedNames names: the least recently listed go.
void trim_memories(const std::string& listed_now) {
  size_t held = 0;
  for (auto& [path, m] : memories()) {
    auto c = cache().find(path);
    if (path != listed_now && (c == cache().end() || c->second.listing != m.last))
      remember_compactly(m);
    if (m.compact) held += m.last->entries.size();
  }
  while (held > kRememberedNames) {
    auto oldest = memories().end();
    for (auto it = memories().begin(); it != memories().end(); ++it) {
      if (it->second.compact &&
          (oldest == memories().end() || it->second.last_use < oldest->second.last_use))
        oldest = it;
    }
    if (oldest == memories().end()) break;
    held -= oldest->second.last->entries.size();
    memories().erase(oldest);
  }
}

}  // namespace

size_t remembered_names() {
  size_t held = 0;
  for (const auto& [path, m] : memories())
    if (m.compact) held += m.last->entries.size();
  return held;
}

std::shared_ptr<const DirListing> dir_listing(const std::string& host_dir, int* error,
                                              ListingUse use) {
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
        c.ctime_ns == ns_of(st.st_ctim) &&
        (c.patched ? use == ListingUse::kLookup : c.read_ns - c.mtime_ns > racy_ns(st))) {
      c.last_use = ++use_clock;
      return c.listing;
    }
  }
  ++changes;
  int64_t read_at = now_ns();
  ReadNames names;
  if (!read_names(host_dir, uint64_t(st.st_size), &names, error)) return nullptr;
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
  bool evicted = false;
  while (!dirs.empty() && (dirs.size() >= kCachedDirs || over_budget())) {
    auto oldest = std::min_element(dirs.begin(), dirs.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    dirs.erase(oldest);
    evicted = true;
  }
  if (evicted) trim_memories(host_dir);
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
  if (i < 0 || listing.is_removed(i)) return false;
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

void listing_removed(const std::string& host_dir, const std::string& host_name,
                     const struct stat& dir_before) {
  ++changes;
  auto it = cache().find(host_dir);
  if (it == cache().end()) return;
  CachedDir& c = it->second;
  auto known = memories().find(host_dir);
  const bool current = c.dev == dir_before.st_dev && c.ino == dir_before.st_ino &&
                       c.mtime_ns == ns_of(dir_before.st_mtim) &&
                       c.ctime_ns == ns_of(dir_before.st_ctim) &&
                       (c.patched || c.read_ns - c.mtime_ns > racy_ns(dir_before)) &&
                       known != memories().end() && known->second.last == c.listing;
  const int i = current ? c.listing->find_host(host_name) : -1;
  struct stat after;
  if (i < 0 || stat(host_dir.c_str(), &after) != 0 || after.st_dev != c.dev ||
      after.st_ino != c.ino) {
    cache().erase(it);
    return;
  }
  DirMemory& m = known->second;
  const std::string short_name(c.listing->entries.short_name(i));
  if (!short_name.empty()) {
    m.absent->emplace(short_name, host_name);
    m.absent_short.emplace(host_name, short_name);
  }
  std::vector<bool>& removed = c.listing->removed;
  if (removed.empty()) removed.resize(c.listing->entries.size());
  removed[i] = true;
  c.mtime_ns = ns_of(after.st_mtim);
  c.ctime_ns = ns_of(after.st_ctim);
  c.patched = true;
  c.last_use = ++use_clock;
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
  if (*exists || known == memories().end() || !known->second.last || known->second.compact) {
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
