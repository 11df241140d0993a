// The directory scan (directories first, then files), the sort-label box and
// Ctrl-X, the today test and the free-space query.
#include "files/directory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/drives.h"
#include "files/file_screen.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "screen/input.h"
#include "screen/screen_cells.h"
#include "screen/windows.h"
#include "state/date_time.h"
#include "state/program_state.h"
#include "state/settings_record.h"

uint32_t entry_count{};
uint32_t first_file{};
uint32_t pass_count{};
uint8_t sort_label_quiet{};
uint32_t free_bytes{};

namespace {

// The list's storage: the DOS-sized list to begin with, grown by doubling.
// realloc moves a large block by remapping it, and the room beyond the stored
// entries is never touched, so the memory in use stays 12 bytes an entry.
constexpr size_t kInitialEntries = kDirectoryListSize / kEntrySize;
size_t list_capacity = kInitialEntries;
char* AllocateList() { return static_cast<char*>(std::calloc(kInitialEntries, kEntrySize)); }

}  // namespace

char* DirectoryList = AllocateList();

uint32_t directory_capacity() { return uint32_t(list_capacity); }

namespace {

// Room for `n` entries; entries already stored stay. Without the memory the
// list keeps what it has (the scan then stores no more).
bool ReserveEntries(size_t n) {
  if (n <= list_capacity) return true;
  size_t entries = list_capacity;
  while (entries < n) entries *= 2;
  void* grown = std::realloc(DirectoryList, entries * kEntrySize);
  if (grown == nullptr) return false;
  DirectoryList = static_cast<char*>(grown);
  list_capacity = entries;
  return true;
}

constexpr uint8_t kFindAttrDirs = 0x10;  // directories and ordinary files
constexpr uint8_t kAttrDirectoryOnly = 0x10;

const char* const kSortLabels[3] = {"Alpha sort on", "Extension sort on", "Sorting off "};

// Failed scans in a row; each one falls back further (see ScanFailed).
int failures_in_a_row;
// True while ScanDirectory sorts the directory group: the extension rule is
// for files only.
bool sorting_directories;

void DrawSortLabelFrame() {
  SavedScreen saved = SaveScreen();
  set_window(1, 29, 3, 51);
  cur_attr = settings.color_normal;
  clear_window();
  draw_frame();
  RestoreScreen(saved);
}

void WriteSortLabel() {
  put_text(2, 31, settings.color_normal, sort_label_text(settings.sort_mode));
}

// A find call failed with something other than "no more files". The drive the
// program started on becomes current again; when the failure repeats there (a
// directory the user may enter but not read, one removed meanwhile), the scan
// falls back to the start directory and then to the root, so the main loop's
// re-read cannot go round for ever.
void ScanFailed() {
  beep(kToneError);
  ++failures_in_a_row;
  if (failures_in_a_row > 3) {
    // Not even the root can be read: show what there is.
    failures_in_a_row = 0;
    return;
  }
  scan_error = 1;
  pc::int21_set_drive(startup_drive);
  current_drive = startup_drive;
  if (failures_in_a_row == 2) {
    char path[66] = "\\";
    std::strncat(path, start_dir, sizeof(path) - 2);
    pc::int21_chdir(path);
  } else if (failures_in_a_row == 3) {
    pc::int21_chdir("\\");
  }
}

// The directories met by the find pass. The files go straight into the list
// (they are most of a directory), the directories move in front of them when
// the pass ends, so the list never needs room for a directory twice.
std::vector<char> dir_names;
uint32_t dir_count, file_count;

// A DirectoryEntry from the name the find call left in the transfer area: the
// name, a NUL when it is shorter than 12 bytes, blanks after it.
void StoreName(const pc::FindData& dta, char* e) {
  std::memset(e, ' ', kEntrySize);
  int n = 0;
  while (n < kEntrySize && dta.name[n] != '\0') {
    e[n] = dta.name[n];
    ++n;
  }
  if (n < kEntrySize) e[n] = '\0';
}

// The find loop over the pattern of the settings record with attribute 10h,
// which gives the directories and the ordinary files. Directories whose
// attribute is exactly 10h are stored; the files are the entries an attribute
// 0 search would give, in the same order, so they are kept for the file group
// instead of searching the directory a second time. The scan needs names and
// kinds only, so the find looks up no stamps or sizes.
void FindPass() {
  char pattern[sizeof settings.file_pattern + 1];
  std::memcpy(pattern, settings.file_pattern, sizeof settings.file_pattern);
  pattern[sizeof settings.file_pattern] = '\0';

  pc::FindData dta{};
  std::memset(dta.name, ' ', sizeof dta.name);
  dta.kinds_only = 1;
  bool ok = pc::int21_find_first(pattern, kFindAttrDirs, &dta);
  if (!ok && pc::dos_error() == pc::kDosFileNotFound) return;  // nothing matches
  while (ok) {
    if (dta.attr == kAttrDirectoryOnly) {
      if ((dir_count + 1) * size_t(kEntrySize) > dir_names.size())
        dir_names.resize(std::max<size_t>(dir_names.size() * 2, 64 * kEntrySize));
      StoreName(dta, dir_names.data() + size_t(dir_count++) * kEntrySize);
    } else if ((dta.attr & pc::kAttrDirectory) == 0) {
      if (ReserveEntries(size_t(file_count) + 1)) StoreName(dta, directory_entry(file_count++));
    }
    std::memset(dta.name, ' ', sizeof dta.name);
    ok = pc::int21_find_next(&dta);
  }
  if (pc::dos_error() != pc::kDosNoMoreFiles) ScanFailed();
}

// The directories to the front of the list, the files (unless the pass failed)
// after them.
void PlaceEntries() {
  uint32_t files = scan_error ? 0 : file_count;
  if (!ReserveEntries(size_t(dir_count) + files)) files = 0;
  std::memmove(directory_entry(dir_count), directory_entry(0), size_t(files) * kEntrySize);
  if (dir_count != 0)
    std::memcpy(directory_entry(0), dir_names.data(), size_t(dir_count) * kEntrySize);
  entry_count = dir_count;
  pass_count = dir_count;
  file_count = files;
  // A huge directory's names are not kept twice between scans.
  if (dir_names.size() > size_t(kDirectoryListSize)) std::vector<char>().swap(dir_names);
}

// The compared bytes of one entry, zero-filled to 12: `length` bytes from
// `offset`; bytes past the 12-byte record count as NUL.
struct SortKey {
  uint64_t hi;  // bytes 0-7, big-endian
  uint32_t lo;  // bytes 8-11
};

inline bool KeyLess(const SortKey& a, const SortKey& b) {
  return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
}

// What the sort moves: the first 8 bytes of an entry's key and the entry's
// place, 12 bytes. Bytes 8-11 of a longer key are compared only between
// entries whose first 8 are equal. Equal keys keep their order: the place
// decides between them, so the result is exactly that of an exchange sort that
// swaps only on "greater".
struct SortItem {
  uint32_t hi_high, hi_low, index;
};

inline bool ItemLess(const SortItem& a, const SortItem& b) {
  if (a.hi_high != b.hi_high) return a.hi_high < b.hi_high;
  if (a.hi_low != b.hi_low) return a.hi_low < b.hi_low;
  return a.index < b.index;
}

int DotPosition(const char* e) {
  for (int i = 0; i < kEntrySize; ++i)
    if (e[i] == '.') return i;
  return 9;
}

SortKey MakeKey(const char* e, int offset, int length) {
  uint8_t k[12] = {};
  for (int i = 0; i < length; ++i) {
    int at = offset + i;
    k[i] = at < kEntrySize ? uint8_t(e[at]) : 0;
  }
  SortKey key;
  key.hi = 0;
  for (int i = 0; i < 8; ++i) key.hi = key.hi << 8 | k[i];
  key.lo = uint32_t(k[8]) << 24 | uint32_t(k[9]) << 16 | uint32_t(k[10]) << 8 | k[11];
  return key;
}

}  // namespace

const char* sort_label_text(uint8_t mode) { return kSortLabels[mode <= 2 ? mode : 0]; }

void ScanDirectory() {
  scan_error = 0;
  uint16_t saved_length = settings.sort_key_length;
  uint16_t saved_offset = settings.sort_key_offset;
  settings.sort_key_length = 8;
  settings.sort_key_offset = 0;
  entry_count = 0;
  pass_count = 0;

  DrawFreeSpace();

  dir_count = file_count = 0;
  FindPass();
  PlaceEntries();
  first_file = entry_count;
  sorting_directories = true;
  SortEntries(0, pass_count);
  sorting_directories = false;

  settings.sort_key_length = saved_length;
  settings.sort_key_offset = saved_offset;
  if (scan_error) return;

  // The file group, in the order the find gave it.
  entry_count += file_count;
  pass_count = file_count;
  failures_in_a_row = 0;
}

void SortEntries(uint32_t first, uint32_t count) {
  if (!sort_label_quiet) {
    DrawSortLabelFrame();
    WriteSortLabel();
  }
  settings.sort_key_offset_b = settings.sort_key_offset;
  if (settings.sort_mode == 2 || count <= 1) return;
  if (uint64_t(first) + count > directory_capacity()) return;

  const bool by_extension = settings.sort_mode == 1 && !sorting_directories;
  int length = settings.sort_key_length < kEntrySize ? settings.sort_key_length : kEntrySize;
  int offset = settings.sort_key_offset;
  char* base = directory_entry(first);

  auto key_of = [&](uint32_t i) {
    const char* e = base + size_t(i) * kEntrySize;
    return MakeKey(e, by_extension ? DotPosition(e) : offset, length);
  };
  bool sorted = true;
  SortKey previous = key_of(0);
  for (uint32_t i = 1; i < count && sorted; ++i) {
    const SortKey k = key_of(i);
    sorted = !KeyLess(k, previous);
    previous = k;
  }
  if (!sorted && !by_extension && offset == 0) {
    // Keys from the first byte: the entries themselves are merged in place, with
    // a buffer of half of them, and equal keys keep their order.
    struct Entry {
      char bytes[kEntrySize];
    };
    const uint64_t hi_mask = length >= 8 ? ~uint64_t{0} : ~(~uint64_t{0} >> (8 * length));
    const uint32_t lo_mask = length <= 8    ? 0
                             : length >= 12 ? ~uint32_t{0}
                                            : ~(~uint32_t{0} >> (8 * (length - 8)));
    auto hi_of = [hi_mask](const Entry& e) {
      uint64_t v;
      std::memcpy(&v, e.bytes, 8);
      return __builtin_bswap64(v) & hi_mask;
    };
    auto lo_of = [lo_mask](const Entry& e) {
      uint32_t v;
      std::memcpy(&v, e.bytes + 8, 4);
      return __builtin_bswap32(v) & lo_mask;
    };
    Entry* entries = reinterpret_cast<Entry*>(base);
    std::stable_sort(entries, entries + count, [&](const Entry& a, const Entry& b) {
      const uint64_t ha = hi_of(a), hb = hi_of(b);
      return ha != hb ? ha < hb : lo_of(a) < lo_of(b);
    });
  } else if (!sorted) {
    // The items live only while the run is sorted.
    std::vector<SortItem> items(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t hi = key_of(i).hi;
      items[i] = {uint32_t(hi >> 32), uint32_t(hi), i};
    }
    std::sort(items.begin(), items.end(), ItemLess);
    if (length > 8) {
      for (uint32_t lo = 0; lo < count;) {
        uint32_t hi = lo + 1;
        while (hi < count && items[hi].hi_high == items[lo].hi_high &&
               items[hi].hi_low == items[lo].hi_low)
          ++hi;
        if (hi - lo > 1) {
          std::sort(items.begin() + lo, items.begin() + hi,
                    [&](const SortItem& a, const SortItem& b) {
                      const uint32_t la = key_of(a.index).lo, lb = key_of(b.index).lo;
                      return la != lb ? la < lb : a.index < b.index;
                    });
        }
        lo = hi;
      }
    }
    // Entry items[i].index goes to place i: each cycle of the permutation is
    // walked once, places done are marked with their own number.
    for (uint32_t start = 0; start < count; ++start) {
      if (items[start].index == start) continue;
      char held[kEntrySize];
      std::memcpy(held, base + size_t(start) * kEntrySize, kEntrySize);
      uint32_t at = start;
      for (;;) {
        const uint32_t from = items[at].index;
        items[at].index = at;
        if (from == start) {
          std::memcpy(base + size_t(at) * kEntrySize, held, kEntrySize);
          break;
        }
        std::memcpy(base + size_t(at) * kEntrySize, base + size_t(from) * kEntrySize, kEntrySize);
        at = from;
      }
    }
  }
  if (by_extension) {
    // The exchange sort leaves the offsets of the last pair it compared.
    settings.sort_key_offset = uint16_t(DotPosition(base + (count - 2) * kEntrySize));
    settings.sort_key_offset_b = uint16_t(DotPosition(base + (count - 1) * kEntrySize));
  }
}

void CycleSortMode() {
  DrawSortLabelFrame();
  uint8_t mode = uint8_t(settings.sort_mode + 1);
  if (mode == 1) {
    settings.sort_key_length = 3;
    settings.sort_key_offset = 10;
  } else if (mode >= 3) {
    mode = 0;
    settings.sort_key_length = 12;
    settings.sort_key_offset = 0;
  }
  settings.sort_mode = mode;
  settings.sort_label_ref = mode;
  WriteSortLabel();
}

void InitSortLabel() {
  if (settings.sort_mode > 2) settings.sort_mode = 0;
  settings.sort_label_ref = settings.sort_mode;
}

bool IsDatedToday() {
  pc::DosDate d;
  pc::int21_get_date(&d);
  uint16_t packed =
      uint16_t(((d.year - 1980) & 0x7F) << 9 | (d.month & 0x0F) << 5 | (d.day & 0x1F));
  return FileStamp.raw_date == packed;
}

void ReadFreeSpace(uint8_t drive) {
  uint32_t bytes = 0;
  if (!pc::int21_free_space(uint8_t(drive + 1), &bytes)) {
    beep(kToneError);
    beep(kToneError);
    return;
  }
  free_bytes = bytes;
}

void format_byte_cells(uint64_t bytes, bool capped, char out[8]) {
  if (!capped && bytes < 100000000u) {
    uint32_t high = uint32_t(bytes / 10000), low = uint32_t(bytes % 10000);
    const uint32_t div[4] = {1000, 100, 10, 1};
    bool lead = true;
    for (int i = 0; i < 4; ++i) {
      int digit = int(high / div[i] % 10);
      if (digit != 0) lead = false;
      out[i] = lead ? ' ' : char('0' + digit);
    }
    for (int i = 0; i < 4; ++i) out[4 + i] = char('0' + low / div[i] % 10);
    return;
  }
  if (capped) bytes += 1;  // the cap is one below a round 4 GB
  static const char* const kUnits[] = {"MB", "GB", "TB", "PB"};
  int unit = 0;
  uint64_t scale = uint64_t(1) << 20;
  while (unit < 3 && bytes / scale >= 1000) {
    scale <<= 10;
    ++unit;
  }
  uint64_t whole = bytes / scale;
  uint64_t tenth = (bytes % scale) * 10 / scale;
  if (whole > 999) whole = 999, tenth = 9;  // beyond any disk of today
  char number[8];
  int n = 0;
  if (capped) number[n++] = '>';
  if (whole >= 100) number[n++] = char('0' + whole / 100);
  if (whole >= 10) number[n++] = char('0' + whole / 10 % 10);
  number[n++] = char('0' + whole % 10);
  number[n++] = '.';
  number[n++] = char('0' + tenth);
  // Right-aligned in five cells, then the unit.
  int pad = 5 - n;
  for (int i = 0; i < 5; ++i) out[i] = i < pad ? ' ' : number[i - pad];
  out[5] = ' ';
  out[6] = kUnits[unit][0];
  out[7] = kUnits[unit][1];
}
