// The entry check under the cursor, the information line of row 1 and the
// "Not a Valid Text File!" window.
#include "files/file_check.h"

#include <algorithm>
#include <cstring>

#include "files/directory.h"
#include "platform/dos.h"
#include "screen/input.h"
#include "screen/screen_cells.h"
#include "screen/slot_page.h"
#include "state/date_time.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

unsigned char info_line_on{};
uint32_t info_size{};

namespace {

constexpr const char* kNotText = "Not a Valid Text File!";
constexpr uint8_t kAttrDirectoryLine = 0x70;  // black on light grey

const char* const kMonths[13] = {"",     "Jan.", "Feb.", "Mar.", "Apr.", "May ", "June",
                                 "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

void Blank65(uint8_t attr) { clear_area(1, 1, 1, 65, attr); }

// The host name of current_name when it is not its 8.3 name ("" when it is).
void HostNameOf(char* out, uint32_t size) {
  const bool dots = std::strcmp(current_name, ".") == 0 || std::strcmp(current_name, "..") == 0;
  if (dots || !pc::long_name(current_name, out, size) || std::strcmp(out, current_name) == 0) {
    out[0] = 0;
  }
}

// `name` in `cells` cells from (1, col): a longer one keeps its start and its
// end, with AFh (») between them, where names of one family differ.
void PutHostName(int col, int cells, uint8_t attr, const char* name) {
  char shown[80];
  const int n = int(std::strlen(name));
  if (n <= cells) {
    std::memcpy(shown, name, size_t(n));
  } else {
    const int head = (cells - 1) / 2, tail = cells - 1 - head;
    std::memcpy(shown, name, size_t(head));
    shown[head] = char(0xAF);
    std::memcpy(shown + head + 1, name + n - tail, size_t(tail));
  }
  put_bytes(1, col, attr, shown, std::min(n, cells));
}

// Cells for the host name on the information line: where the 8.3 name stands
// (columns 1-17), or, for a longer one, also over "FILE SIZE:" (to column 27).
constexpr int kHostCells = 17, kLongHostCells = 27;

}  // namespace

void format_screen_date_time(char* out) {
  char* p = out;
  const uint8_t month = DateFields.month;
  // A month of 0 has no name either; it is shown as bogus too, so the time
  // after it stays where a reader looks for it.
  if (month == 0 || month > 12) {
    std::strcpy(p, "BOGUS DATE!");
    p += 11;
  } else {
    std::memcpy(p, kMonths[month], 4);
    p += 4;
    *p++ = ' ';
    const uint8_t day = DateFields.day;
    *p++ = day >= 10 ? char('0' + day / 10 % 10) : ' ';
    *p++ = char('0' + day % 10);
    *p++ = ' ';
    const uint16_t year = DateFields.year;
    *p++ = char('0' + year / 1000 % 10);
    *p++ = char('0' + year / 100 % 10);
    *p++ = char('0' + year / 10 % 10);
    *p++ = char('0' + year % 10);
    *p++ = ' ';
  }
  const uint8_t hour = TimeFields.hour;
  uint8_t h12 = hour % 12 == 0 ? 12 : hour % 12;
  *p++ = ' ';
  *p++ = h12 >= 10 ? char('0' + h12 / 10) : ' ';
  *p++ = char('0' + h12 % 10);
  *p++ = ':';
  *p++ = char('0' + TimeFields.minute / 10 % 10);
  *p++ = char('0' + TimeFields.minute % 10);
  *p++ = ' ';
  *p++ = hour < 12 ? 'A' : 'P';
  *p++ = 'M';
  *p = '\0';
}

namespace {

// The attribute of current_name; an empty slot has none.
bool NameAttr(uint8_t* attr) {
  return current_name[0] != '\0' && pc::int21_get_attr(current_name, attr);
}

}  // namespace

void query_entry_kind() {
  ReadSlotName();
  uint8_t attr = 0;
  if (!NameAttr(&attr))
    entry_kind = kEntryNotFound;
  else
    entry_kind = attr == pc::kAttrDirectory ? kEntryDirectory : kEntryFile;
}

void DrawInfoLine() {
  SavedScreen s = SaveScreen();
  const uint8_t fail_attr = cur_attr;
  ReadSlotName();
  uint8_t attr = 0;
  uint16_t handle = 0;
  if (!NameAttr(&attr)) {
    // falls through to the failure line
  } else if (attr == pc::kAttrDirectory) {
    Blank65(kAttrDirectoryLine);
    put_text(1, 2, kAttrDirectoryLine, "DIRECTORY \xBA");
    char host[256];
    HostNameOf(host, sizeof host);
    if (host[0]) PutHostName(14, 36 - 14 + 1, kAttrDirectoryLine, host);  // up to the bar at 38
    RestoreScreen(s);
    return;
  } else if (pc::int21_open(current_name, 0, &handle)) {
    uint64_t size = 0;
    if (!pc::int21_seek(handle, 2, 0, &size)) size = 0;
    info_size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    const uint8_t a = settings.color_highlight;
    Blank65(a);
    char cells[8];
    format_byte_cells(size, false, cells);
    put_bytes(1, 29, a, cells, 8);
    put_text(1, 1, a, current_name);
    put_text(1, 19, a, "FILE SIZE:");
    // A host name that is not its 8.3 name stands in the name's place.
    char host[256];
    HostNameOf(host, sizeof host);
    if (host[0]) {
      const bool is_long = std::strlen(host) > size_t(kHostCells);
      clear_area(1, 1, 1, is_long ? kLongHostCells + 1 : kHostCells, a);
      PutHostName(1, is_long ? kLongHostCells : kHostCells, a, host);
    }
    ReadFileStamp(handle);
    DecodeStampTime();
    char when[24];
    format_screen_date_time(when);
    put_text(1, 41, a, when);
    pc::int21_close(handle);
    RestoreScreen(s);
    return;
  }
  Blank65(fail_attr);
  put_text(1, 2, fail_attr, kNotText);
  RestoreScreen(s);
}

void ShowNotTextFile() {
  SavedScreen s = SaveScreen();
  set_window(7, 20, 11, 53);
  cur_attr = settings.color_highlight;
  bool saved = open_window();
  cur_attr = settings.color_mark;
  draw_frame();
  put_text(9, 22, settings.color_highlight, kNotText);
  beep(kToneError);
  delay(90);
  if (saved) close_window();
  RestoreScreen(s);
}
