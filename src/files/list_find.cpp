// Finding a name in the file list: the text asked for on the status line, the
// next entry after the cursor whose name as shown (its 8.3 name) or as the
// host spells it holds the text, on to the list's end and round from its
// start, and the cursor moved there, on another page as PgDn would show it.
#include "files/list_find.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "files/directory.h"
#include "files/file_list.h"
#include "files/file_screen.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/text_find.h"
#include "screen/frame_fields.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/screen_cells.h"
#include "screen/slot_page.h"
#include "state/settings_record.h"

namespace {

constexpr int kPageEntries = kSlotCount;
constexpr uint32_t kHashBits = 1 << 16;

FindText list_find_text;  // offered again at the next /

using Name = std::array<char, kEntrySize>;

Name name_of(const char* entry) {
  Name n{};
  for (int i = 0; i < kEntrySize && uint8_t(entry[i]) > 0x20; ++i) n[size_t(i)] = entry[i];
  return n;
}

uint32_t hash_of(const Name& n) {
  uint64_t a;
  uint32_t b;
  std::memcpy(&a, n.data(), 8);
  std::memcpy(&b, n.data() + 8, 4);
  const uint64_t h = (a ^ (uint64_t(b) << 29)) * 0x9E3779B97F4A7C15ull;
  return uint32_t(h >> 48) & (kHashBits - 1);
}

// The 8.3 names whose host names hold the text, and a bit for each one's hash
// so that most entries are passed over at a glance.
struct HostHits {
  std::vector<Name> names;  // sorted
  std::vector<bool> bits = std::vector<bool>(kHashBits);
  bool holds(const char* entry) const {
    const Name n = name_of(entry);
    return bits[hash_of(n)] && std::binary_search(names.begin(), names.end(), n);
  }
};

void add_hit(void* ctx, const char* name) {
  HostHits& h = *static_cast<HostHits*>(ctx);
  Name n{};
  std::memcpy(n.data(), name, std::min<size_t>(std::strlen(name), kEntrySize));
  h.names.push_back(n);
  h.bits[hash_of(n)] = true;
}

// The first entry in [from, to) whose shown name holds the text or which
// the host names matched.
uint32_t first_match(const pc::FindNeedle& shown, const HostHits& hosts, uint32_t from,
                     uint32_t to) {
  const auto* list = reinterpret_cast<const uint8_t*>(DirectoryList);
  const size_t end = size_t(to) * kEntrySize;
  // The names lie end to end; a match counts inside one name only.
  uint32_t found = to;
  for (size_t p = pc::find_forward(shown, list, end, size_t(from) * kEntrySize); p != pc::kFindNone;
       p = pc::find_forward(shown, list, end, p + 1)) {
    if (p % kEntrySize + shown.len <= size_t(kEntrySize)) {
      found = uint32_t(p / kEntrySize);
      break;
    }
  }
  if (!hosts.names.empty()) {
    for (uint32_t i = from; i < found; ++i)
      if (hosts.holds(directory_entry(i))) return i;
  }
  return found;
}

uint32_t page_first() {
  return next_shown == 0 ? 0 : (next_shown - 1) / kPageEntries * kPageEntries;
}

uint32_t cursor_entry() {
  const int column = (cur_col - kFirstSlotCol) / kSlotWidth;
  return page_first() + uint32_t(column * kSlotRows + (cur_row - kListTop));
}

bool page_has_marks() {
  for (int col = kFirstSlotCol; col <= kLastSlotCol; col += kSlotWidth)
    for (int row = kListTop; row <= kListBottom; ++row)
      if (slot_is_marked(row, col)) return true;
  return false;
}

// On the status line: whether the marks of this page may go; the line is
// drawn again afterwards.
bool marks_may_go() {
  clear_area(24, 0, 24, 79, settings.color_highlight);
  put_text(24, 1, settings.color_highlight, "Marks on this page will be cleared. Go on? (y/n)");
  const uint16_t key = wait_key_or_click();
  return to_upper(uint8_t(key)) == 'Y';
}

// The text on the status line; false when cancelled or empty.
bool ask() {
  clear_area(24, 0, 24, 79, settings.color_highlight);
  put_text(24, 1, settings.color_highlight, "Find: ");
  const int8_t row = cur_row;
  const uint8_t col = cur_col;
  const uint8_t attr = cur_attr;
  cur_attr = settings.color_highlight;
  go_to(24, 7);
  set_cursor();
  cursor_show();
  FindText typed = list_find_text;
  const bool ok = read_find_text(typed);
  cursor_hide();
  cur_row = row;
  cur_col = col;
  cur_attr = attr;
  set_output_pos();
  set_cursor();
  DrawStatusLine();
  if (!ok || typed.count == 0) return false;
  list_find_text = typed;
  return true;
}

}  // namespace

void FindInList() {
  if (!ask() || entry_count == 0) return;
  char32_t chars[kFindTextMax];
  for (int i = 0; i < list_find_text.count; ++i)
    chars[i] = list_find_text.wide[i] != 0 ? list_find_text.wide[i]
                                           : pc::kCp437ToUnicode[list_find_text.bytes[i]];
  static pc::FindNeedle shown, host;
  pc::find_prepare(chars, list_find_text.count, false, &shown);
  pc::find_prepare(chars, list_find_text.count, true, &host);
  HostHits hosts;
  pc::find_in_host_names(host, add_hit, &hosts);
  std::sort(hosts.names.begin(), hosts.names.end());

  const uint32_t at = std::min(cursor_entry(), entry_count - 1);
  uint32_t m = first_match(shown, hosts, at + 1, entry_count);
  if (m == entry_count) {
    m = first_match(shown, hosts, 0, at + 1);
    if (m == at + 1) m = entry_count;
  }
  if (m == entry_count) {
    beep(kToneError);
    return;
  }
  const uint32_t first = m / kPageEntries * kPageEntries;
  if (first != page_first()) {
    if (page_has_marks() && !marks_may_go()) {
      DrawStatusLine();
      return;
    }
    ShowPageOf(first);
    RedrawStatus();
    DrawPathLine();
  } else {
    PaintSlot(settings.color_normal);
  }
  const uint32_t k = m - first;
  cur_row = int8_t(kListTop + int(k % kSlotRows));
  cur_col = uint8_t(kFirstSlotCol + int(k / kSlotRows) * kSlotWidth);
  PaintSlot(settings.color_cursor);
}
