// The home screen: the page of slots with their kinds and colours, the frame
// and status line, the cursor moves and their wrap rules, marks, paging, the
// information line, and the mouse on slots, status line and menu bar.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "state/settings_record.h"

namespace {

using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::TempDir;

const SettingsRecord& d = kDefaultSettings;
constexpr int kSlotCols[6] = {1, 14, 27, 40, 53, 66};

// The host directory as C:\ and the settings on D:\, so the list holds only
// the fixture's own entries.
struct Home {
  TempDir root, cfg;
  SettingsRecord rec = kDefaultSettings;

  Home() { rec.pause_at_title = 0; }
  // n files "F000.TXT", "F001.TXT" ... in `sub` (the root when empty).
  void files(int n, const std::string& sub = "") const {
    if (!sub.empty()) root.mkdir(sub);
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "F%03d.TXT", i);
      root.file((sub.empty() ? "" : sub + "/") + name, "x");
    }
  }
  Script script(const std::string& start = "") const {
    std::ofstream(cfg.path() + "/quil6.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(&rec), sizeof rec);
    return Script(root.path(), start.empty() ? "" : root.path() + "/" + start)
        .drive('D', cfg.path())
        .env("QUILDATA=D:\\")
        .clock(2030, 6, 15, 12, 0);  // files made now are not dated "today"
  }
};

// Sets a host file's time stamp to a local date and time.
void Stamp(const std::string& path, int year, int month, int day, int hour, int minute) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  utimbuf u{mktime(&t), mktime(&t)};
  utime(path.c_str(), &u);
}

// The slot whose 13 cells all show the cursor colour; {-1, -1} when none.
std::pair<int, int> CursorSlot(const Screen& s) {
  for (int r = 5; r <= 23; ++r) {
    for (int c : kSlotCols) {
      bool all = true;
      for (int i = 0; i < 13; ++i) all = all && s.attr[r][c + i] == d.color_cursor;
      if (all) return {r, c};
    }
  }
  return {-1, -1};
}

std::string Name(const Screen& s, int row, int col) {
  std::string n;
  for (int i = 0; i < 12 && s.ch[row][col + i] > 0x20; ++i) n += char(s.ch[row][col + i]);
  return n;
}

void ExpectSlot(const Screen& s, int row, int col, const std::string& name, uint8_t glyph,
                uint8_t attr) {
  EXPECT_EQ(Name(s, row, col), name) << "slot " << row << "," << col << "\n" << s.dump();
  EXPECT_EQ(s.ch[row][col + 12], glyph) << name;
  for (int i = 0; i < 13; ++i) EXPECT_EQ(s.attr[row][col + i], attr) << name << " cell " << i;
}

TEST(FileListPage, LayoutKindsColoursFrameAndStatusLine) {
  Home h;
  h.root.mkdir("DOCS");
  Stamp(h.root.file("OLD.TXT", "old"), 2020, 3, 4, 9, 0);
  Stamp(h.root.file("TODAY.TXT", "new"), 2030, 6, 15, 8, 15);
  const Result r = h.script().key(pc::kKeyDown).run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  const Screen& s = r.last;

  ExpectSlot(s, 5, 1, "DOCS", 0xB4, d.color_highlight);
  ExpectSlot(s, 6, 1, "OLD.TXT", 0xB3, d.color_cursor);
  ExpectSlot(s, 7, 1, "TODAY.TXT", 0xFD, d.color_today);
  EXPECT_LE(s.ch[8][1], 0x20);  // the page ends there

  // Row 0: title, path, the tee of the header box.
  EXPECT_EQ(s.text(0, 1, 16), " QUILLMATE V6.0 ");
  EXPECT_EQ(s.attr[0][1], d.color_mark);
  EXPECT_EQ(s.text(0, 24, 31), "PATH:C:\\");
  EXPECT_EQ(s.attr[0][29], d.color_mark);
  EXPECT_EQ(s.ch[1][38], 0xBA);
  // The header box: margins field and menu bar, first letters highlighted.
  EXPECT_EQ(s.text(2, 3, 11), ":Margins:");
  EXPECT_EQ(s.attr[2][3], d.color_today);
  EXPECT_EQ(s.text(3, 1, 13), "L:    R:   80");
  EXPECT_EQ(s.text(3, 16, 47), "\xBA View \xBA Print \xBA File \xBA X Drive ");
  EXPECT_EQ(s.text(3, 48, 79), "\xBA Dir \xBA Set  \xBA Help \xBA Quit     \xBA");
  for (int col : {18, 25, 33, 40, 50, 56, 63, 70})
    EXPECT_EQ(s.attr[3][col], d.color_highlight) << col;
  EXPECT_EQ(s.attr[3][19], d.color_normal);
  EXPECT_EQ(s.ch[2][0], 0xCC);
  EXPECT_EQ(s.ch[4][0], 0xC8);
  EXPECT_EQ(s.ch[4][38], 0xCA);
  // Free space: eight cells from column 69 in the mark colour.
  EXPECT_EQ(s.attr[1][69], d.color_mark);
  EXPECT_EQ(s.attr[1][65], d.color_highlight);
  // The status line of the default settings.
  EXPECT_EQ(s.text(24, 0, 41), "\xBA Pmode: 0   \xBA Header: OFF \xBA All Mark Tog\xBA");
  EXPECT_EQ(s.text(24, 43, 68), "IBM Box Graphics         \xBA");
  EXPECT_EQ(s.attr[24][5], d.color_highlight);
  const std::pair<int, uint8_t> indicators[] = {
      {70, 0x0F}, {72, 0x0E}, {74, 0x11}, {76, '#'}, {78, 0x15}};
  for (auto [col, glyph] : indicators) EXPECT_EQ(s.ch[24][col], glyph) << col;
  EXPECT_EQ(s.attr[24][72], d.color_cursor);                          // sound is on
  EXPECT_EQ(s.attr[24][74], d.color_highlight);                       // auto mark advance is off
  EXPECT_EQ(s.text(4, 1, 11).substr(0, 2), std::string("\xCD\xCD"));  // no "[~Page Dn~]"
}

TEST(FileListPage, APathLongerThanRowZeroShowsItsEnd) {
  Home h;
  const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
  h.root.mkdir(deep);
  const Result r = h.script(deep).run();
  const Screen& s = r.last;
  EXPECT_EQ(s.text(0, 29, 78), "C:...\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF")
      << s.dump();
  EXPECT_EQ(s.ch[0][79], 0xBB);  // the frame's corner stays
}

TEST(FileListPage, FillsDownTheColumnsAndPagesOnWithPgDn) {
  struct Case {
    int files;
    const char* sub;   // start directory, "" for the root
    bool hint;         // "[~Page Dn~]" on the first page
    int second_first;  // the file at (5, 1) after PgDn (-1: the first page again)
  };
  const Case cases[] = {
      {114, "", true, -1},   // a full page; PgDn shows it again
      {113, "", true, -1},   // the hint although nothing follows
      {111, "", false, 0},   // PgDn changes nothing
      {115, "", true, 114},  // the 115th entry alone on page two
  };
  for (const Case& c : cases) {
    Home h;
    h.files(c.files, c.sub);
    const Result r = h.script(c.sub).capture().key(pc::kKeyPgDn).capture().key(pc::kKeyPgDn).run();
    ASSERT_EQ(r.shots.size(), 2u) << c.files;
    const Screen& first = r.shots[0];
    const Screen& second = r.shots[1];
    for (int k : {0, 18, 19, 113}) {
      if (k >= c.files) continue;
      char name[32];
      std::snprintf(name, sizeof name, "F%03d.TXT", k);
      EXPECT_EQ(Name(first, 5 + k % 19, kSlotCols[k / 19]), name) << c.files;
    }
    EXPECT_EQ(first.text(4, 1, 11) == "[~Page Dn~]", c.hint) << c.files << "\n" << first.dump();
    if (c.hint) {
      EXPECT_EQ(first.attr[4][1], d.color_mark);
    }
    const int shown = c.second_first < 0 ? 0 : c.second_first;
    char name[32];
    std::snprintf(name, sizeof name, "F%03d.TXT", shown);
    EXPECT_EQ(Name(second, 5, 1), name) << c.files << "\n" << second.dump();
    if (c.files == 115) {
      EXPECT_LE(second.ch[6][1], 0x20);
      EXPECT_EQ(Name(r.last, 5, 1), "F000.TXT") << "the next PgDn wraps to the first page";
    }
  }
}

TEST(FileListPage, AHugeDirectoryIsListedWholeSortedAndPagedToItsEnd) {
  // 70,000 files, more than a 16-bit count holds. Even numbers have upper-case
  // host names, odd ones lower-case, so the host's byte order (upper case
  // first) is not the list's and the sort has the whole list to do.
  Home h;
  constexpr int kFiles = 70000;
  h.root.mkdir("SUB/ZDIR");
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 2 ? "SUB/n%05d.txt" : "SUB/N%05d.TXT", i);
    close(open((h.root.path() + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644));
  }
  constexpr int kEntries = kFiles + 3;  // ".", ".." and ZDIR first
  constexpr int kPages = (kEntries + 113) / 114;
  Script s = h.script("SUB").capture();
  for (int p = 1; p < kPages; ++p) {
    s.key(pc::kKeyPgDn);
    if (p == kPages / 2 || p == kPages - 1) s.capture();
  }
  const Result r = s.key(pc::kKeyPgDn).capture().run(120000);
  ASSERT_EQ(r.shots.size(), 4u) << r.last.dump();
  auto file_at = [](int entry) {
    char name[32];
    std::snprintf(name, sizeof name, "N%05d.TXT", entry - 3);
    return std::string(name);
  };
  // The first page: the directories, then the files in order.
  EXPECT_EQ(Name(r.shots[0], 5, 1), ".");
  EXPECT_EQ(Name(r.shots[0], 7, 1), "ZDIR");
  EXPECT_EQ(Name(r.shots[0], 8, 1), file_at(3));
  EXPECT_EQ(Name(r.shots[0], 23, 66), file_at(113));
  // A page in the middle and the last one, which is short.
  const int middle = kPages / 2 * 114, last = (kPages - 1) * 114;
  EXPECT_EQ(Name(r.shots[1], 5, 1), file_at(middle)) << r.shots[1].dump();
  EXPECT_EQ(Name(r.shots[1], 23, 66), file_at(middle + 113));
  const int on_last = kEntries - last;
  EXPECT_EQ(Name(r.shots[2], 5, 1), file_at(last)) << r.shots[2].dump();
  EXPECT_EQ(Name(r.shots[2], 5 + (on_last - 1) % 19, kSlotCols[(on_last - 1) / 19]),
            file_at(kEntries - 1));
  EXPECT_LE(r.shots[2].ch[5 + on_last % 19][kSlotCols[on_last / 19]], 0x20);
  // One more PgDn: the first page again.
  EXPECT_EQ(Name(r.shots[3], 7, 1), "ZDIR") << r.shots[3].dump();
}

TEST(FileListPage, RootLabelAfterWrappingInASubdirectory) {
  Home h;
  h.files(111, "SUB");  // with . and .. 113 entries
  const Result r = h.script("SUB").key(pc::kKeyPgDn).key(pc::kKeyDown).run();
  const Screen& s = r.last;
  EXPECT_EQ(s.text(5, 1, 11), ".  ROOT    ") << s.dump();
  EXPECT_EQ(s.attr[5][1], d.color_highlight);
  EXPECT_EQ(Name(s, 6, 1), "..");
}

TEST(FileListCursor, MovesAndTheirWrapRules) {
  using K = std::vector<uint16_t>;
  struct Case {
    int files;
    K keys;
    int row, col;
    const char* what;
  };
  const uint16_t kShiftKeypad8 = 0x4838;  // '8' with the Up scan code
  const Case cases[] = {
      {25, {pc::kKeyEnd}, 10, 14, "End goes to the last entry"},
      {25, {pc::kKeyEnd, pc::kKeyDown}, 10, 14, "Down on the last entry of a column keeps it"},
      {19, {pc::kKeyEnd, pc::kKeyDown}, 6, 1, "Down from a full column, next one empty"},
      {25, {pc::kKeyRight, pc::kKeyRight}, 6, 1, "Right on a row's last entry: next row"},
      {114, {pc::kKeyEnd, pc::kKeyRight}, 23, 66, "Right on the last slot keeps it"},
      {45, {pc::kKeyRight, pc::kKeyRight, pc::kKeyUp}, 23, 14, "Up from row 5, third column"},
      {25, {pc::kKeyLeft}, 5, 1, "Left on the first slot keeps it"},
      {25, {pc::kKeyDown, pc::kKeyLeft}, 5, 14, "Left from column 1 skips empty slots"},
      {25, {pc::kKeyUp}, 5, 1, "Up on the first slot keeps it"},
      {25, {pc::kKeyEnd, pc::kKeyHome}, 5, 1, "Home"},
      {25, {pc::kKeyDown, kShiftKeypad8}, 5, 1, "keypad 8 with Shift is Up"},
      {0, {pc::kKeyEnd, pc::kKeyDown, pc::kKeyRight}, 5, 1, "an empty list keeps (5, 1)"},
  };
  for (const Case& c : cases) {
    Home h;
    h.files(c.files);
    Script s = h.script();
    for (uint16_t k : c.keys) s.key(k);
    const Result r = s.run();
    EXPECT_EQ(CursorSlot(r.last), std::make_pair(c.row, c.col)) << c.what << "\n" << r.last.dump();
  }
}

TEST(FileListMarks, SpaceTabAndTodayFiles) {
  Home h;
  h.root.mkdir("DIR");
  h.root.file("A.TXT", "a");
  Stamp(h.root.file("NEW.TXT", "n"), 2030, 6, 15, 9, 0);
  Stamp(h.root.path() + "/A.TXT", 2001, 1, 1, 9, 0);
  const Result r = h.script()
                       .key(pc::kKeySpace)  // on the directory: nothing
                       .key(pc::kKeyDown)
                       .key(pc::kKeySpace)
                       .capture()  // cursor on the marked A.TXT
                       .key(pc::kKeyDown)
                       .key(pc::kKeySpace)
                       .key(pc::kKeyDown)
                       .capture()  // both files marked, cursor elsewhere
                       .key(pc::kKeyTab)
                       .capture()  // Tab: every file changes state
                       .key(pc::kKeyTab)
                       .capture()  // Tab twice: as before
                       .key(pc::kKeyDown)
                       .key(pc::kKeySpace)
                       .key(pc::kKeyUp)
                       .run();
  ASSERT_EQ(r.shots.size(), 4u);
  const Screen& on_mark = r.shots[0];
  EXPECT_EQ(on_mark.ch[6][13], 0x11);
  EXPECT_EQ(on_mark.text(0, 1, 7), "Copies:") << on_mark.dump();
  EXPECT_EQ(on_mark.text(0, 9, 13), "    1");
  ExpectSlot(on_mark, 5, 1, "DIR", 0xB4, d.color_highlight);

  for (const Screen* s : {&r.shots[1], &r.shots[3]}) {
    ExpectSlot(*s, 5, 1, "DIR", 0xB4, d.color_highlight);
    ExpectSlot(*s, 6, 1, "A.TXT", 0x11, d.color_mark);
    EXPECT_EQ(s->ch[7][13], 0x1B) << "marked today";
  }
  const Screen& toggled = r.shots[2];
  ExpectSlot(toggled, 5, 1, "DIR", 0xB4, d.color_highlight);
  ExpectSlot(toggled, 6, 1, "A.TXT", 0xB3, d.color_normal);
  EXPECT_EQ(toggled.ch[7][13], 0xFD);
  // Unmarking the marked file dated today gives back its glyph and colour.
  ExpectSlot(r.last, 7, 1, "NEW.TXT", 0xFD, d.color_today);
}

TEST(FileListMarks, GoneAfterPgDnAndBackAndAfterARereadKeptUnderAPopUp) {
  Home h;
  h.files(113);
  const Result r = h.script()
                       .key(pc::kKeySpace)
                       .key(pc::alt_key('A'))  // a pop-up over the page
                       .key(pc::kKeyEsc)
                       .key(pc::kKeyDown)
                       .capture()
                       .key(pc::kKeyPgDn)
                       .key(pc::kKeyDown)
                       .capture()
                       .key(pc::kKeyUp)
                       .key(pc::kKeySpace)
                       .ctrl('R')
                       .key(pc::kKeyDown)
                       .run();
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].ch[5][13], 0x11) << r.shots[0].dump();
  EXPECT_EQ(r.shots[1].ch[5][13], 0xB3) << r.shots[1].dump();
  EXPECT_EQ(r.last.ch[5][13], 0xB3) << r.last.dump();
}

TEST(FileListMarks, HashAsksNothingOnAnUnmarkedFile) {
  Home h;
  h.files(3);
  const Result r = h.script().keys("#").key(pc::kKeyDown).run();
  EXPECT_EQ(r.last.ch[5][13], 0xB3) << r.last.dump();
  EXPECT_EQ(CursorSlot(r.last), std::make_pair(6, 1));
}

TEST(InformationLine, FileDirectoryAndEmptyFile) {
  Home h;
  h.root.mkdir("SUB");
  Stamp(h.root.file("LETTER.TXT", std::string(1536, 'x')), 1992, 1, 25, 10, 7);
  h.root.file("EMPTY.TXT", "");
  Stamp(h.root.file("BIG.TXT", std::string(10000, 'y')), 1992, 1, 5, 13, 5);
  // Sorted: SUB, BIG.TXT, EMPTY.TXT, LETTER.TXT
  const Result r = h.script()
                       .key(pc::alt_key('I'))
                       .capture()
                       .key(pc::kKeyDown)
                       .capture()
                       .key(pc::kKeyDown)
                       .capture()
                       .key(pc::kKeyDown)
                       .capture()
                       .key(pc::alt_key('I'))
                       .run();
  ASSERT_EQ(r.shots.size(), 4u);
  const Screen& dir = r.shots[0];
  EXPECT_EQ(dir.text(1, 2, 12), "DIRECTORY \xBA") << dir.dump();
  EXPECT_EQ(dir.attr[1][2], 0x70);
  EXPECT_EQ(dir.attr[1][60], 0x70);

  const Screen& big = r.shots[1];
  EXPECT_EQ(big.text(1, 1, 7), "BIG.TXT") << big.dump();
  EXPECT_EQ(big.text(1, 19, 36), "FILE SIZE:   10000");
  EXPECT_EQ(big.text(1, 41, 62), "Jan.  5 1992   1:05 PM");
  EXPECT_EQ(big.attr[1][19], d.color_highlight);
  EXPECT_EQ(r.shots[2].text(1, 19, 36), "FILE SIZE:    0000") << r.shots[2].dump();
  const Screen& letter = r.shots[3];
  EXPECT_EQ(letter.text(1, 19, 36), "FILE SIZE:    1536");
  EXPECT_EQ(letter.text(1, 41, 62), "Jan. 25 1992  10:07 AM");
  // Switched off: row 1 is cleared in the normal colour.
  EXPECT_EQ(r.last.text(1, 1, 37), std::string(37, ' ')) << r.last.dump();
  EXPECT_EQ(r.last.attr[1][20], d.color_normal);
}

TEST(FileListMouse, ClicksOnSlots) {
  Home h;
  h.files(30);
  const Result r = h.script()
                       .click(7, 20)  // F020 at (7, 14): the cursor moves there
                       .capture()
                       .click(12, 2, 2)  // right: mark F007, the cursor follows
                       .capture()
                       .click(4, 40, 2)  // right on no slot: the cursor slot toggles
                       .capture()
                       .click(15, 40)  // an empty slot: nothing
                       .run();
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(CursorSlot(r.shots[0]), std::make_pair(7, 14)) << r.shots[0].dump();
  EXPECT_EQ(CursorSlot(r.shots[1]), std::make_pair(12, 1));
  EXPECT_EQ(r.shots[1].ch[12][13], 0x11);
  EXPECT_EQ(r.shots[2].ch[12][13], 0xB3);
  EXPECT_EQ(CursorSlot(r.last), std::make_pair(12, 1));
}

TEST(FileListMouse, SecondClickOnTheCursorSlotIsEnter) {
  Home h;
  h.root.mkdir("A");
  h.root.mkdir("B");
  // Enter on a directory opens the Dir menu; a single click only moves the cursor.
  const Result once = h.script().click(6, 3).run();
  const Result twice = h.script().click(6, 3).click(6, 3).run();
  EXPECT_EQ(CursorSlot(once.last), std::make_pair(6, 1)) << once.last.dump();
  bool differs = false;
  for (int row = 4; row <= 20; ++row)
    differs = differs || once.last.row(row) != twice.last.row(row);
  EXPECT_TRUE(differs) << "the second click did not reach the main loop\n" << twice.last.dump();
}

TEST(FileListMouse, StatusLineToggles) {
  Home h;
  h.files(2);
  const Result r = h.script()
                       .click(24, 5)   // print mode 0 -> I
                       .click(24, 5)   // -> II
                       .click(24, 20)  // header on
                       .click(24, 76)  // line numbers on
                       .click(24, 30)  // mark all
                       .capture()
                       .run();
  ASSERT_EQ(r.shots.size(), 1u);
  const Screen& s = r.shots[0];
  EXPECT_EQ(s.text(24, 9, 10), "II") << s.dump();
  EXPECT_EQ(s.text(24, 22, 26), " ON  ");
  EXPECT_EQ(s.attr[24][76], d.color_cursor);
  EXPECT_EQ(s.ch[5][13], 0x11);
  EXPECT_EQ(s.ch[6][13], 0x11);

  // The fields at the screen's edges reach them: column 0 is the print mode's,
  // column 79 the filter's.
  const Result edges = h.script().click(24, 0).click(24, 79).run();
  EXPECT_EQ(edges.last.text(24, 9, 10), "I ") << edges.last.dump();
  EXPECT_EQ(edges.last.attr[24][78], d.color_cursor);
}

TEST(FileListMouse, MenuBarClicksAreTheirLetters) {
  Home h;
  h.files(2);
  const Result quit = h.script().click(3, 72).run();
  EXPECT_EQ(quit.last.text(5, 57, 73), "  Quit Quillmate?") << quit.last.dump();
  const Result dir = h.script().click(2, 50).run();
  EXPECT_EQ(dir.last.text(6, 48, 50), "[D]") << dir.last.dump();
  const Result print = h.script().click(3, 23).run();  // the bar before "Print" belongs to it
  EXPECT_EQ(print.last.text(6, 25, 44), "  [R]edirect to file") << print.last.dump();
}

TEST(FileListKeys, TogglesAndCtrlXSortsByExtension) {
  Home h;
  h.root.file("A.ZZZ", "a");
  h.root.file("B.AAA", "b");
  // Ctrl-N pauses with its box: keys typed meanwhile are flushed, so it comes last.
  const Result r = h.script().keys("3").ctrl('F').alt('F').ctrl('N').capture().ctrl('X').run();
  ASSERT_EQ(r.shots.size(), 1u);
  const Screen& s = r.shots[0];
  EXPECT_EQ(s.text(24, 9, 11), "III") << s.dump();
  EXPECT_EQ(s.attr[24][78], d.color_cursor);         // filter on
  EXPECT_EQ(s.attr[24][76], d.color_cursor | 0x80);  // line numbers on, after the flash
  // The cursor flash: the blink bit in the cursor colour, the bar painted anew.
  EXPECT_EQ(s.attr[5][1], d.color_cursor | 0x80);
  EXPECT_EQ(s.attr[24][70], d.color_cursor | 0x80);
  EXPECT_EQ(Name(s, 5, 1), "A.ZZZ");
  EXPECT_EQ(Name(r.last, 5, 1), "B.AAA") << r.last.dump();
  EXPECT_EQ(Name(r.last, 6, 1), "A.ZZZ");
}

// The virtual clock in hundredths of a second since midnight, in the program's process.
int ClockHundredths() {
  pc::DosTime t{};
  pc::int21_get_time(&t);
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}
int ctrl_x_at = 0;

// Ctrl-X shows the label of the new sort for 90 hundredths of a second, or
// until a key, then the page sorted the new way.
TEST(FileListKeys, CtrlXHoldsTheNewSortsLabel) {
  Home h;
  h.root.file("A.ZZZ", "a");
  h.root.file("B.AAA", "b");
  pc::headless::Event at_once{};  // the screen at the program's next pause or poll
  at_once.kind = pc::headless::Event::kCapture;
  at_once.eager = true;
  const struct {
    const char* what;
    bool key;   // a key comes after Ctrl-X
    int least;  // hundredths held at least, from the first pause on
    int most;   // and at most
  } cases[] = {{"no key", false, 80, 100}, {"a key", true, 0, 20}};
  for (const auto& c : cases) {
    Script s = h.script();
    // The pointer's move goes in at the program's first pause; the screen is
    // taken at the poll after it.
    s.ctrl('X').move(12, 40).event(at_once).eager_action([] { ctrl_x_at = ClockHundredths(); });
    if (c.key) s.key(pc::key_of_char('q'));
    const int least = c.least, most = c.most;
    s.capture().action([least, most] {
      const int held = ClockHundredths() - ctrl_x_at;
      if (held < least || held > most) scenario::fail("held " + std::to_string(held));
    });
    const Result r = s.run();
    ASSERT_FALSE(r.crashed) << c.what;
    EXPECT_EQ(r.failure, "") << c.what;
    ASSERT_EQ(r.shots.size(), 2u) << c.what;
    const Screen& label = r.shots[0];
    EXPECT_EQ(label.text(2, 31, 47), "Extension sort on") << c.what << "\n" << label.dump();
    EXPECT_EQ(label.ch[1][29], 0xC9) << c.what;
    EXPECT_EQ(label.ch[3][51], 0xBC) << c.what;
    const Screen& page = r.shots[1];
    EXPECT_EQ(page.text(2, 31, 47).find("sort"), std::string::npos) << c.what << "\n"
                                                                    << page.dump();
    EXPECT_EQ(Name(page, 5, 1), "B.AAA") << c.what;
  }
}

TEST(FileListMarks, AutoMarkAdvanceMovesOnFromKeysAndTheRightButton) {
  Home h;
  h.rec.auto_mark_advance = 1;
  h.files(12);
  const Result r = h.script().key(pc::kKeySpace).key(pc::kKeySpace).click(10, 2, 2).run();
  const Screen& s = r.last;
  for (int row : {5, 6, 10}) EXPECT_EQ(s.ch[row][13], 0x11) << row << "\n" << s.dump();
  for (int row : {7, 8, 9, 11}) EXPECT_EQ(s.ch[row][13], 0xB3) << row;
  EXPECT_EQ(CursorSlot(s), std::make_pair(11, 1));
  EXPECT_EQ(s.attr[24][74], d.color_cursor);  // its indicator is on
}

}  // namespace
