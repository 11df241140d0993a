// The viewer in the whole program: the View pull-down, the first screen and
// its key bar, files that fit, paging across window slides, End against paging,
// the drawing rules, long lines, the line-end marker, empty and unreadable
// files, and the mouse on the key bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "state/settings_record.h"

namespace {

using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::TempDir;

const SettingsRecord& d = kDefaultSettings;

// The files in C:\ (the host directory root) and the settings on D:\.
struct Fixture {
  TempDir root, cfg;
  SettingsRecord rec = kDefaultSettings;

  Fixture() { rec.pause_at_title = 0; }
  void file(const std::string& name, const std::string& content) const { root.file(name, content); }
  // The program on the file list; V opens the View menu, V again views the
  // first file of the list.
  Script script() const {
    std::ofstream(cfg.path() + "/quil6.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(&rec), sizeof rec);
    return Script(root.path()).drive('D', cfg.path()).env("QUILDATA=D:\\");
  }
  Script viewing() const { return script().keys("V").keys("V"); }
};

// Line i of the generated files: "Line 0007" padded with dots to `width`.
std::string line_text(int i, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Line %04d", i);
  std::string s = buf;
  s.resize(size_t(width), '.');
  return s;
}

std::string lines(int count, int width = 40, bool final_lf = true) {
  std::string s;
  for (int i = 0; i < count; ++i) s += line_text(i, width) + "\n";
  if (!final_lf && !s.empty()) s.pop_back();
  return s;
}

std::string trimmed(const Screen& s, int r) {
  std::string t = s.row(r);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// The text area as trimmed rows.
std::vector<std::string> text_area(const Screen& s) {
  std::vector<std::string> rows;
  for (int r = 0; r < 24; ++r) rows.push_back(trimmed(s, r));
  return rows;
}

// Rows 0-23 showing lines first, first+1, ... (blank past `count` lines).
std::vector<std::string> expect_lines(int first, int count, int width = 40) {
  std::vector<std::string> rows;
  for (int r = 0; r < 24; ++r) rows.push_back(first + r < count ? line_text(first + r, width) : "");
  return rows;
}

Result run(const Script& s) {
  Result r = s.run();
  EXPECT_FALSE(r.crashed);
  return r;
}

void expect_same(const Screen& a, const Screen& b, const char* what) {
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      if (a.ch[r][c] != b.ch[r][c] || a.attr[r][c] != b.attr[r][c]) {
        ADD_FAILURE() << what << ": differs at (" << r << ", " << c << ")\n"
                      << a.dump() << "\n"
                      << b.dump();
        return;
      }
    }
  }
}

const std::string kKeyBar =
    "[~Esc~~] [~/~Find~]  [~Page\xF9Up~] [\x18] [\x19] [~Page\xF9"
    "Dn~]    [~Home~] [~End~] [~?nN~]";

TEST(Viewer, FirstScreenKeyBarAndLeaving) {
  Fixture f;
  f.file("A.TXT", lines(30));
  const Result r =
      run(f.script().capture().keys("V").keys("V").capture().key(pc::kKeyEsc).capture());
  ASSERT_EQ(r.shots.size(), 3u);
  const Screen& v = r.shots[1];
  EXPECT_EQ(text_area(v), expect_lines(0, 30));
  EXPECT_EQ(trimmed(v, 24), kKeyBar);
  for (int c = 0; c < 80; ++c) {
    const uint8_t want =
        c < int(kKeyBar.size()) && kKeyBar[size_t(c)] != ' ' ? d.color_highlight : d.color_mark;
    EXPECT_EQ(v.attr[24][c], want) << c;
    EXPECT_EQ(v.attr[3][c], d.color_normal) << c;
  }
  expect_same(r.shots[2], r.shots[0], "the file list after leaving");
}

TEST(Viewer, FileThatFitsIgnoresMovesButTogglesTheMarker) {
  Fixture f;
  f.file("A.TXT", lines(24, 40, false));  // 23 lines with LF and a 24th without
  Script s = f.viewing().capture();
  for (uint16_t k : {pc::kKeyPgDn, pc::kKeyEnd, pc::kKeyDown, pc::kKeyUp}) s.key(k).capture();
  s.click(24, 37).capture().click(24, 67).capture().click(24, 45).capture();
  s.keys("v").capture().keys("V").capture();
  const Result r = run(s);
  ASSERT_EQ(r.shots.size(), 10u);
  EXPECT_EQ(text_area(r.shots[0]), expect_lines(0, 24));
  for (size_t i = 1; i < 8; ++i) expect_same(r.shots[i], r.shots[0], "after a move or a click");
  std::vector<std::string> marked = expect_lines(0, 24);
  for (int i = 0; i < 23; ++i) marked[size_t(i)] += '\x11';
  EXPECT_EQ(text_area(r.shots[8]), marked);
  EXPECT_EQ(text_area(r.shots[9]), expect_lines(0, 24));
}

TEST(Viewer, PageDownOnTwentyFourLinesShowsTheEnd) {
  Fixture f;
  f.file("A.TXT", lines(24));
  const Result r = run(f.viewing().key(pc::kKeyPgDn).capture().key(pc::kKeyDown).capture());
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(text_area(r.shots[0]), expect_lines(1, 24));
  expect_same(r.shots[1], r.shots[0], "Down once the end is on the screen");
}

TEST(Viewer, PagesAndLinesAcrossWindowSlides) {
  Fixture f;
  f.file("A.TXT", lines(3000));  // 123,000 bytes of 41-byte lines
  Script s = f.viewing();
  for (int i = 1; i <= 70; ++i) {
    s.key(pc::kKeyPgDn);
    if (i % 10 == 0) s.capture();
  }
  s.key(pc::kKeyDown).key(pc::kKeyDown).capture().key(pc::kKeyUp).capture();
  for (int i = 1; i <= 70; ++i) {
    s.key(pc::kKeyPgUp);
    if (i % 10 == 0) s.capture();
  }
  s.key(pc::kKeyUp).capture();
  const Result r = run(s);
  ASSERT_EQ(r.shots.size(), 17u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(text_area(r.shots[size_t(i)]), expect_lines(240 * (i + 1), 3000)) << i;
  }
  EXPECT_EQ(text_area(r.shots[7]), expect_lines(1682, 3000));
  EXPECT_EQ(text_area(r.shots[8]), expect_lines(1681, 3000));
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(text_area(r.shots[size_t(9 + i)]), expect_lines(1681 - 240 * (i + 1), 3000)) << i;
  }
  EXPECT_EQ(text_area(r.shots[16]), expect_lines(0, 3000)) << "Up on the second line";
}

TEST(Viewer, EndGivesTheScreenThatPagingDownReaches) {
  for (bool final_lf : {true, false}) {
    SCOPED_TRACE(final_lf ? "final line feed" : "no final line feed");
    Fixture f;
    f.file("A.TXT", lines(2000, 40, final_lf));
    // n is the index of the file's last row; End puts row n - 23 on top.
    const int n = final_lf ? 2000 : 1999;
    Script walk = f.viewing();
    for (int i = 0; i < (n - 24) / 24; ++i) walk.key(pc::kKeyPgDn);
    for (int i = 0; i < 30; ++i) walk.key(pc::kKeyDown);
    walk.capture();
    const Result paged = run(walk);
    const Result end = run(f.viewing().key(pc::kKeyEnd).capture().key(pc::kKeyHome).capture());
    ASSERT_EQ(paged.shots.size(), 1u);
    ASSERT_EQ(end.shots.size(), 2u);
    EXPECT_EQ(text_area(end.shots[0]), expect_lines(n - 23, 2000));
    expect_same(end.shots[0], paged.shots[0], "End against paging down");
    EXPECT_EQ(text_area(end.shots[1]), expect_lines(0, 2000));
  }
}

TEST(Viewer, ShortLastPageGivesWayToTheLastFullScreen) {
  Fixture f;
  f.file("A.TXT", lines(58));  // the third page would show lines 48-57 only
  const Result r = run(f.viewing().key(pc::kKeyPgDn).capture().key(pc::kKeyPgDn).capture());
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(text_area(r.shots[0]), expect_lines(24, 58));
  EXPECT_EQ(text_area(r.shots[1]), expect_lines(35, 58));
}

TEST(Viewer, DrawingRules) {
  const std::string bytes = std::string("one\rtwo\r\n") + "a\tb\tc\n" + "12345\tX\n" +
                            "abcd\b\bZ\n" + "y\x1az\n" + std::string("g\x0cg\x00g\n", 6) +
                            "\xb0\xb1\xdb\n";
  struct Case {
    uint8_t filter;
    std::vector<std::string> rows;
  } cases[] = {
      {0,
       {"onetwo", "a       b       c", "12345   X", "abZd", "yz", std::string("g\x0cg\x00g", 5),
        "\xb0\xb1\xdb"}},
      {1, {"onetwo", "a       b       c", "12345   X", "abZd", "yz", "ggg", "\xb0\xb1\xdb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.filter));
    Fixture f;
    f.rec.filter_on = c.filter;
    f.file("A.TXT", bytes);
    const Result r = run(f.viewing().capture());
    ASSERT_EQ(r.shots.size(), 1u);
    std::vector<std::string> want = c.rows;
    want.resize(24);
    EXPECT_EQ(text_area(r.shots[0]), want);
  }
}

TEST(Viewer, LongLinesContinueOnTheNextRows) {
  Fixture f;
  f.file("A.TXT", lines(30, 300));
  const Result r =
      run(f.viewing().capture().key(pc::kKeyDown).capture().key(pc::kKeyEnd).capture());
  ASSERT_EQ(r.shots.size(), 3u);
  const std::string l0 = line_text(0, 300), l1 = line_text(1, 300);
  EXPECT_EQ(trimmed(r.shots[0], 0), l0.substr(0, 80));
  EXPECT_EQ(trimmed(r.shots[0], 3), l0.substr(240));
  EXPECT_EQ(trimmed(r.shots[0], 4), l1.substr(0, 80));
  EXPECT_EQ(trimmed(r.shots[1], 0), l0.substr(80, 80));
  // The end: 30 lines of four rows and the empty row after the last line feed.
  const std::string last = line_text(29, 300);
  EXPECT_EQ(trimmed(r.shots[2], 19), last.substr(0, 80));
  EXPECT_EQ(trimmed(r.shots[2], 22), last.substr(240));
  EXPECT_EQ(trimmed(r.shots[2], 23), "");
  EXPECT_EQ(trimmed(r.shots[2], 24), kKeyBar);
}

TEST(Viewer, FileWithoutLineFeedsPages) {
  Fixture f;
  std::string text;
  for (int i = 0; text.size() < 9000; ++i) text += "word" + std::to_string(i) + " ";
  text.resize(9000);
  f.file("A.TXT", text);
  const Result r =
      run(f.viewing().capture().key(pc::kKeyPgDn).capture().key(pc::kKeyEnd).capture());
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(trimmed(r.shots[0], 0), text.substr(0, 80));
  EXPECT_EQ(trimmed(r.shots[1], 0), text.substr(24 * 80, 80));
  // 9,000 bytes are 113 rows; the last one (index 112) ends the screen.
  EXPECT_EQ(trimmed(r.shots[2], 0), text.substr(89 * 80, 80));
  EXPECT_EQ(trimmed(r.shots[2], 23), text.substr(112 * 80));
}

TEST(Viewer, MarkerSettingLastsIntoTheNextViewing) {
  Fixture f;
  f.file("A.TXT", lines(40));
  const Result r = run(f.viewing().keys("V").key(pc::kKeyEsc).keys("V").keys("V").capture());
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(trimmed(r.shots[0], 0), line_text(0, 40) + "\x11");
  EXPECT_EQ(trimmed(r.shots[0], 23), line_text(23, 40) + "\x11");
}

TEST(Viewer, EmptyFileAndDirectoryBeepAndReturn) {
  struct Case {
    const char* name;
    bool directory;
  } cases[] = {{"empty file", false}, {"a directory", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (c.directory) {
      f.root.mkdir("SUB");
    } else {
      f.file("EMPTY.TXT", "");
    }
    const Result r = run(f.script().capture().keys("V").keys("V").capture());
    ASSERT_EQ(r.shots.size(), 2u);
    expect_same(r.shots[1], r.shots[0], "the file list after the message");
    // The error tone, after two seconds of message.
    ASSERT_GE(r.notes.size(), 2u);
    EXPECT_EQ(r.notes[r.notes.size() - 2].divisor, 1323648 / 392);
    EXPECT_EQ(r.notes.back().divisor, 1323648 / 196);
  }
}

TEST(Viewer, MouseOnTheKeyBar) {
  Fixture f;
  f.file("A.TXT", lines(100));
  const Result r = run(f.viewing()
                           .click(24, 36)  // down arrow
                           .capture()
                           .click(24, 50)  // PgDn
                           .capture()
                           .click(24, 34)  // up arrow
                           .capture()
                           .click(24, 70)  // End
                           .capture()
                           .click(24, 55)  // Home
                           .capture()
                           .click(24, 19)  // nothing
                           .capture()
                           .click(24, 7)  // Esc
                           .capture());
  ASSERT_EQ(r.shots.size(), 7u);
  EXPECT_EQ(text_area(r.shots[0]), expect_lines(1, 100));
  EXPECT_EQ(text_area(r.shots[1]), expect_lines(25, 100));
  EXPECT_EQ(text_area(r.shots[2]), expect_lines(24, 100));
  EXPECT_EQ(text_area(r.shots[3]), expect_lines(77, 100));
  EXPECT_EQ(text_area(r.shots[4]), expect_lines(0, 100));
  EXPECT_EQ(text_area(r.shots[5]), expect_lines(0, 100));
  EXPECT_NE(trimmed(r.shots[6], 24), kKeyBar) << "left the viewer";

  // The "[" of "[~Esc~~]" stands in the screen's edge column; a click on the
  // text above the bar does nothing.
  const Result edge = run(f.viewing().click(10, 0).capture().click(24, 0).capture());
  ASSERT_EQ(edge.shots.size(), 2u);
  EXPECT_EQ(trimmed(edge.shots[0], 24), kKeyBar) << edge.shots[0].dump();
  EXPECT_NE(trimmed(edge.shots[1], 24), kKeyBar) << "left the viewer";

  const Result right = run(f.script().capture().keys("V").keys("V").click(24, 40, 2).capture());
  ASSERT_EQ(right.shots.size(), 2u);
  expect_same(right.shots[1], right.shots[0], "a right click leaves");
}

TEST(ViewMenu, DrawnUnderItsTitle) {
  Fixture f;
  f.file("A.TXT", lines(30));
  const Result r = run(f.script().keys("V").capture().key(pc::kKeyDown).capture());
  ASSERT_EQ(r.shots.size(), 2u);
  const Screen& m = r.shots[0];
  EXPECT_EQ(m.text(4, 15, 23), "\xba       \xc8");
  EXPECT_EQ(m.text(6, 17, 27), "[V]iew file");
  EXPECT_EQ(m.text(8, 17, 28), "[Esc]  Abort");
  EXPECT_EQ(m.attr[6][16], d.color_highlight);
  EXPECT_EQ(m.attr[6][31], d.color_highlight);
  EXPECT_EQ(m.attr[6][32], d.color_normal) << "the frame";
  EXPECT_EQ(m.attr[8][20], d.color_mark);
  EXPECT_EQ(r.shots[1].attr[6][20], d.color_mark);
  EXPECT_EQ(r.shots[1].attr[8][20], d.color_highlight);
}

TEST(ViewMenu, KeysAndClicks) {
  enum Outcome { kList, kViewer, kQuitMenu, kPrintMenu };
  struct Case {
    const char* name;
    void (*input)(Script&);
    Outcome outcome;
  } cases[] = {
      {"v", [](Script& s) { s.keys("v"); }, kViewer},
      {"Enter", [](Script& s) { s.key(pc::kKeyEnter); }, kViewer},
      {"Down, Enter", [](Script& s) { s.key(pc::kKeyDown).key(pc::kKeyEnter); }, kList},
      {"Up, Up, Enter", [](Script& s) { s.key(pc::kKeyUp).key(pc::kKeyUp).key(pc::kKeyEnter); },
       kViewer},
      {"Esc", [](Script& s) { s.key(pc::kKeyEsc); }, kList},
      {"Left", [](Script& s) { s.key(pc::kKeyLeft); }, kQuitMenu},
      {"Right", [](Script& s) { s.key(pc::kKeyRight); }, kPrintMenu},
      {"other key", [](Script& s) { s.keys("x").key(pc::kKeyEnter); }, kViewer},
      {"click on the first entry", [](Script& s) { s.click(6, 25); }, kViewer},
      {"click on the second entry", [](Script& s) { s.click(8, 25); }, kList},
      {"click between the entries", [](Script& s) { s.click(7, 25); }, kList},
      {"click on the left frame", [](Script& s) { s.click(6, 15); }, kQuitMenu},
      {"click on the right frame", [](Script& s) { s.click(8, 32); }, kPrintMenu},
      {"right click", [](Script& s) { s.click(6, 25, 2); }, kList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.file("A.TXT", lines(30));
    Script s = f.script().capture().keys("V");
    c.input(s);
    const Result r = run(s.capture());
    ASSERT_EQ(r.shots.size(), 2u);
    const Screen& after = r.shots[1];
    switch (c.outcome) {
      case kList:
        expect_same(after, r.shots[0], "back on the file list");
        break;
      case kViewer:
        EXPECT_EQ(trimmed(after, 24), kKeyBar);
        EXPECT_EQ(trimmed(after, 0), line_text(0, 40));
        break;
      case kQuitMenu:
        EXPECT_NE(after.dump().find("Quit Quillmate?"), std::string::npos) << after.dump();
        break;
      case kPrintMenu:
        EXPECT_NE(after.dump().find("edirect to file"), std::string::npos) << after.dump();
        break;
    }
  }
}

}  // namespace

// A UTF-8 file shows its characters: letters code page 437 has as its bytes,
// others beside them, wide ones over two cells, marks over their letter; rows
// wrap by cells and never inside a character.
TEST(Viewer, Utf8TextShowsItsCharacters) {
  Fixture f;
  std::string e100;
  for (int i = 0; i < 100; ++i) e100 += "\xC3\xA9";  // é
  std::string wide41;
  for (int i = 0; i < 41; ++i) wide41 += "\xE6\xBC\xA2";  // 漢
  f.file("A.TXT",
         "Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln\n"
         "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC\n"  // Ελληνικά
         "\xE6\xBC\xA2\xE5\xAD\x97 CJK\n" +                                    // 漢字
             e100 +
             "\n" + wide41 + "\n" + "Cafe\xCC\x81 ok\n" +  // e and a combining acute
             "\xCE\xB2 \xCE\xBC \xE2\x84\xA6\n");          // beta, mu, ohm sign
  const Result r = run(f.viewing().capture().key(pc::kKeyEsc).capture());
  ASSERT_EQ(r.shots.size(), 2u);
  const Screen& v = r.shots[0];
  std::string e80, e20, wide40;
  for (int i = 0; i < 80; ++i) e80 += "\xC3\xA9";
  for (int i = 0; i < 20; ++i) e20 += "\xC3\xA9";
  for (int i = 0; i < 40; ++i) wide40 += "\xE6\xBC\xA2";
  const std::string want[] = {
      "Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln",
      "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
      "\xE6\xBC\xA2\xE5\xAD\x97 CJK",
      e80,
      e20,
      wide40,
      "\xE6\xBC\xA2",
      "Cafe\xCC\x81 ok",
      "\xCE\xB2 \xCE\xBC \xE2\x84\xA6",
  };
  for (int row = 0; row < 9; ++row) EXPECT_EQ(v.shown(row), want[row]) << row;
  EXPECT_EQ(v.shown(9), "");
  // What code page 437 has is stored as its byte: the screen a code page 437
  // file of these letters gives.
  EXPECT_EQ(v.text(0, 0, 13),
            "Gr\x81\xE1"
            "e aus K\x94ln");
  EXPECT_EQ(v.uni[0][2], 0u);
  EXPECT_EQ(v.text(3, 0, 1), "\x82\x82");
  // Greek small lambda is not in code page 437: a stand-in byte and the letter.
  EXPECT_EQ(v.uni[1][1], U'\u03BB');
  EXPECT_EQ(v.ch[1][1], '?');
  // Nor are beta, mu and the ohm sign, whose look-alikes (sharp s, micro sign,
  // omega) it has: each keeps its own character.
  EXPECT_EQ(v.uni[8][0], U'\u03B2');
  EXPECT_EQ(v.uni[8][2], U'\u03BC');
  EXPECT_EQ(v.uni[8][4], U'\u2126');
  // 漢字 over four cells.
  EXPECT_EQ(v.uni[2][0], U'\u6F22');
  EXPECT_EQ(v.uni[2][1], pc::kWideRight);
  EXPECT_EQ(v.uni[2][2], U'\u5B57');
  EXPECT_EQ(v.text(2, 4, 7), " CJK");
  EXPECT_EQ(trimmed(v, 24), kKeyBar);
  // Leaving gives back the file list, its characters all of code page 437.
  for (int row = 0; row < 25; ++row)
    for (int c = 0; c < 80; ++c) EXPECT_EQ(r.shots[1].uni[row][c], 0u) << row << "," << c;
}
