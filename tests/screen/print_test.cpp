// Printing through the whole program: the Print menu, the margins screen, the
// confirmation and page-range questions, the preview, the Esc question and
// marked files with copies. QUILLPT1 points the printer at a file, so every
// job's bytes are checked as they reached the "printer".
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "state/settings_record.h"

namespace {

using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::slurp;
using scenario::TempDir;

constexpr uint16_t kErrorNote1 = 3376;  // the first note of the error beep

int error_beeps(const Result& r) {
  int n = 0;
  for (const auto& note : r.notes) n += note.divisor == kErrorNote1;
  return n;
}

// C: holds the test's files; the settings live on E:, the printer output in
// another directory.
struct Bench {
  TempDir root, cfg, out;
  SettingsRecord rec = kDefaultSettings;
  Bench() { rec.pause_at_title = 0; }
  std::string printed() const { return slurp(out.path() + "/lpt1.prn"); }
  std::string at(const std::string& rel) const { return root.path() + "/" + rel; }
  // The program started in C:\ or in `start` (relative to C:\).
  Script script(const std::string& start = "") const {
    std::ofstream(cfg.path() + "/quil6.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(&rec), sizeof rec);
    Script s(root.path(), start.empty() ? "" : at(start));
    s.drive('E', cfg.path()).env("QUILDATA=E:\\").env("QUILLPT1=" + out.path() + "/lpt1.prn");
    return s;
  }
};

std::string Lines(int n, const char* fmt = "line %d") {
  std::string s;
  char b[64];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(b, sizeof b, fmt, i);
    s += b;
    s += "\n";
  }
  return s;
}

TEST(Print, FileUnderTheCursorAfterConfirmation) {
  Bench t;
  t.root.file("A.TXT", "hello\n");
  Result r = t.script().keys("p").capture().keys("p").capture().key(pc::kKeyEnter).capture().run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 3u);
  // The Print menu hangs below its title with the device name in its joint.
  const Screen& menu = r.shots[0];
  EXPECT_EQ(menu.text(4, 23, 31), "\xBA Lpt1  \xC8") << menu.dump();
  EXPECT_EQ(menu.text(8, 25, 34), "  [P]rint ");
  // The confirmation pop-up frames the slot and shows the name.
  const Screen& confirm = r.shots[1];
  EXPECT_EQ(confirm.text(5, 1, 5), "A.TXT") << confirm.dump();
  EXPECT_EQ(confirm.ch[4][0], 0xC9);
  EXPECT_EQ(confirm.ch[6][14], 0xBC);
  EXPECT_EQ(t.printed(), "\r\nhello\r\n\r\f");
}

uint8_t attr_at(const Screen& s, int row, int col) { return s.attr[row][col]; }

TEST(Print, MenuKeysAndIndicators) {
  Bench t;
  t.root.file("A.TXT", "hello\n");
  const SettingsRecord& d = kDefaultSettings;
  Result r = t.script()
                 .keys("p")
                 .capture()  // 0
                 .keys("a")
                 .capture()  // 1 pica
                 .keys("c")
                 .capture()  // 2 compress: pica off
                 .keys("n")
                 .capture()  // 3 NLQ: compress off
                 .keys("s")
                 .capture()  // 4 special
                 .keys("h")
                 .capture()  // 5 header on
                 .keys("2")
                 .capture()  // 6 mode 2
                 .key(pc::kKeyDown)
                 .key(pc::kKeyDown)
                 .capture()  // 7 bar on item 3
                 .key(pc::kKeyEnter)
                 .capture()  // 8 mode 3
                 .key(pc::kKeyEnter)
                 .capture()  // 9 mode 0
                 .keys("b")
                 .capture()  // 10 user box characters
                 .click(5, 26)
                 .capture()  // 11 pica by click
                 .key(pc::kKeyEsc)
                 .capture()  // 12 closed
                 .run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 13u);
  const auto& s = r.shots;
  // Row 5: each code option in the highlight colour while on.
  EXPECT_EQ(s[0].text(5, 25, 58), "picA       Nlq   Compress  Special") << s[0].dump();
  EXPECT_EQ(attr_at(s[0], 5, 25), d.color_normal);
  EXPECT_EQ(attr_at(s[0], 5, 28), d.color_highlight);  // the key letter
  EXPECT_EQ(attr_at(s[1], 5, 25), d.color_highlight);
  EXPECT_EQ(attr_at(s[2], 5, 25), d.color_normal);
  EXPECT_EQ(attr_at(s[2], 5, 43), d.color_highlight);
  // While compress is on the menu bar shows the compressed margins, highlighted.
  EXPECT_EQ(s[2].text(3, 9, 13), "  132");
  EXPECT_EQ(attr_at(s[2], 3, 11), d.color_highlight);
  EXPECT_EQ(attr_at(s[3], 5, 43), d.color_normal);
  EXPECT_EQ(attr_at(s[3], 5, 37), d.color_highlight);
  EXPECT_EQ(s[3].text(3, 9, 13), "   80");
  EXPECT_EQ(attr_at(s[4], 5, 53), d.color_highlight);
  EXPECT_EQ(attr_at(s[4], 5, 37), d.color_highlight);  // special leaves NLQ alone
  // Header: the menu's field and the status line.
  EXPECT_EQ(s[4].text(10, 54, 58), " OFF ");
  EXPECT_EQ(s[5].text(10, 54, 58), " ON  ");
  EXPECT_EQ(s[5].text(24, 22, 26), " ON  ");
  // The print mode: the current field in color_normal, the others in the bar colour,
  // or highlighted while the selection bar is on the item.
  EXPECT_EQ(attr_at(s[6], 12, 39), d.color_normal);
  EXPECT_EQ(attr_at(s[6], 12, 29), d.color_mark);
  EXPECT_EQ(s[6].text(24, 9, 10), "II");
  EXPECT_EQ(attr_at(s[7], 12, 29), d.color_highlight);
  EXPECT_EQ(attr_at(s[7], 12, 39), d.color_normal);
  EXPECT_EQ(attr_at(s[8], 12, 44), d.color_normal);
  EXPECT_EQ(s[8].text(24, 9, 11), "III");
  EXPECT_EQ(attr_at(s[9], 12, 29), d.color_normal);
  EXPECT_EQ(attr_at(s[9], 12, 44), d.color_highlight);
  EXPECT_EQ(s[10].text(18, 34, 58), "User Defined Box Graphics");
  EXPECT_EQ(s[10].text(24, 43, 67), "User Defined Box Graphics");
  EXPECT_EQ(attr_at(s[11], 5, 25), d.color_highlight);  // pica on: NLQ off
  EXPECT_EQ(attr_at(s[11], 5, 37), d.color_normal);
  EXPECT_EQ(s[11].text(23, 53, 62), "Filter OFF");
  EXPECT_EQ(s[12].text(5, 1, 5), "A.TXT");  // the menu has gone
  EXPECT_EQ(t.printed(), "");
}

// The keys of the menu that change the status line below it redraw that line
// alone: the path on row 0, column 38 included, and the menu's joint stay.
TEST(Print, StatusLineRedrawLeavesThePath) {
  Bench t;
  t.root.file("TMP/FID/D1/A.TXT", "hello\n");
  const struct {
    const char* what;
    std::vector<uint16_t> keys;
    const char* mode;
    const char* header;
  } cases[] = {
      {"1", {pc::key_of_char('1')}, "I  ", " OFF "},
      {"3", {pc::key_of_char('3')}, "III", " OFF "},
      {"H", {pc::key_of_char('h')}, "0  ", " ON  "},
      {"Enter on the mode item", {pc::kKeyDown, pc::kKeyDown, pc::kKeyEnter}, "I  ", " OFF "},
  };
  for (const auto& c : cases) {
    Script s = t.script("TMP/FID/D1");
    s.keys("p");
    for (uint16_t k : c.keys) s.key(k);
    const Result r = s.capture().run();
    ASSERT_FALSE(r.crashed) << c.what;
    ASSERT_EQ(r.shots.size(), 1u) << c.what;
    const Screen& m = r.shots[0];
    EXPECT_EQ(m.text(0, 24, 41), "PATH:C:\\TMP\\FID\\D1") << c.what << "\n" << m.dump();
    EXPECT_EQ(m.attr[0][38], kDefaultSettings.color_mark) << c.what;
    EXPECT_EQ(m.text(4, 23, 31), "\xBA Lpt1  \xC8") << c.what;
    EXPECT_EQ(m.text(24, 9, 11), c.mode) << c.what;
    EXPECT_EQ(m.text(24, 22, 26), c.header) << c.what;
  }
}

SettingsRecord read_settings(const TempDir& cfg) {
  SettingsRecord rec{};
  std::ifstream(cfg.path() + "/quil6.dat", std::ios::binary)
      .read(reinterpret_cast<char*>(&rec), sizeof rec);
  return rec;
}

TEST(Print, MarginsScreenPrompts) {
  Bench t;
  t.root.file("A.TXT", "hello\n");
  Result r = t.script()
                 .key(pc::kKeyF2)
                 .capture()  // 0
                 .keys("m")
                 .capture()  // 1 left
                 .keys("15")
                 .key(pc::kKeyEnter)
                 .capture()  // 2 right
                 .keys("30")
                 .key(pc::kKeyEnter)
                 .capture()  // 3 30 -> 35
                 .keys("p")
                 .keys("x")
                 .key(pc::kKeyEnter)  // not a number
                 .keys("66")
                 .key(pc::kKeyEnter)  // length 66
                 .key(pc::kKeyEnter)  // skip: empty asks again
                 .keys("70")
                 .key(pc::kKeyEnter)
                 .capture()  // 4 skip 70
                 .keys("m")
                 .key(pc::kKeyEsc)
                 .keys("0")
                 .key(pc::kKeyEnter)  // right margin none
                 .capture()           // 5
                 .keys("c")
                 .keys("60")
                 .key(pc::kKeyEnter)  // compress left 50
                 .keys("99999")
                 .key(pc::kKeyEnter)  // too large: again
                 .keys("40000")
                 .key(pc::kKeyEnter)
                 .capture()  // 6 32768
                 .keys("slt")
                 .capture()  // 7 the three toggles
                 .key(pc::kKeyEsc)
                 .capture()  // 8
                 .key(pc::kKeyEsc)
                 .keys("y")  // quit: saves
                 .run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 9u);
  const auto& s = r.shots;
  EXPECT_EQ(s[0].text(10, 17, 34), "[C]ompress Marg.L:") << s[0].dump();
  EXPECT_EQ(s[0].text(10, 41, 45), "  132");
  EXPECT_EQ(s[0].text(12, 17, 34), "[M]argins       L:");
  EXPECT_EQ(s[0].text(12, 41, 45), "   80");
  EXPECT_EQ(s[0].text(14, 35, 37), " 66");
  EXPECT_EQ(s[0].text(14, 44, 46), "  8");
  EXPECT_EQ(s[0].text(16, 35, 39), " ON  ");
  EXPECT_EQ(s[1].text(11, 25, 57), "Enter Left  Margin ( 0 for none )") << s[1].dump();
  EXPECT_EQ(s[1].text(14, 25, 35), "Set at:   0");
  EXPECT_EQ(s[1].text(15, 25, 38), "[Esc] to leave");
  EXPECT_EQ(s[2].text(12, 25, 57), "Enter Right Margin ( 0 for none )") << s[2].dump();
  EXPECT_EQ(s[2].text(14, 33, 35), " 80");
  EXPECT_EQ(s[3].text(12, 35, 37), " 15") << s[3].dump();
  EXPECT_EQ(s[3].text(12, 41, 45), "   35");
  EXPECT_EQ(s[4].text(14, 35, 37), " 70") << s[4].dump();
  EXPECT_EQ(s[4].text(14, 44, 46), " 70");
  EXPECT_EQ(s[5].text(12, 35, 37), " 15") << s[5].dump();
  EXPECT_EQ(s[5].text(12, 41, 45), "     ");
  EXPECT_EQ(s[6].text(10, 35, 37), " 50") << s[6].dump();
  EXPECT_EQ(s[6].text(10, 41, 45), "32768");
  EXPECT_EQ(s[7].text(16, 35, 39), " OFF ");
  EXPECT_EQ(s[7].text(18, 35, 39), " ON  ");
  EXPECT_EQ(s[7].text(20, 35, 39), " ON  ");
  EXPECT_EQ(s[8].text(3, 3, 4), "15") << s[8].dump();  // the menu bar follows
  EXPECT_EQ(s[8].text(3, 9, 13), "     ");
  EXPECT_EQ(error_beeps(r), 2);
  const SettingsRecord rec = read_settings(t.cfg);
  EXPECT_EQ(+rec.page_length, 70);
  EXPECT_EQ(+rec.skip_lines, 70);
  EXPECT_EQ(+rec.body_lines, 0);
  EXPECT_EQ(+rec.left_margin, 15);
  EXPECT_EQ(+rec.right_margin, 0);
  EXPECT_EQ(+rec.compress_left_margin, 50);
  EXPECT_EQ(+rec.compress_right_margin, 32768);
  EXPECT_EQ(rec.smart_mode, 0);
  EXPECT_EQ(rec.linefeed_strip, 1);
  EXPECT_EQ(rec.trim_left_margin, 1);
}

TEST(Print, ConfirmationAnswers) {
  struct Case {
    const char* name;
    void (*answer)(Script&);
    const char* printed;
  };
  const Case cases[] = {
      {"Enter", [](Script& s) { s.key(pc::kKeyEnter); }, "\r\naaa\r\n\r\f"},
      {"left click", [](Script& s) { s.click(6, 3); }, "\r\naaa\r\n\r\f"},
      {"Esc", [](Script& s) { s.key(pc::kKeyEsc); }, ""},
      {"right click", [](Script& s) { s.click(6, 3, 2); }, ""},
      {"typed name", [](Script& s) { s.keys("b.txt").key(pc::kKeyEnter); }, "\r\nbbb\r\n\r\f"},
      {"typed path", [](Script& s) { s.keys("sub\\c.txt").key(pc::kKeyEnter); }, "\r\nccc\r\n\r\f"},
      {"typed then Esc", [](Script& s) { s.keys("b.txt").key(pc::kKeyEsc); }, ""},
  };
  for (const Case& c : cases) {
    Bench t;
    t.root.file("A.TXT", "aaa\n");
    t.root.file("B.TXT", "bbb\n");
    t.root.mkdir("SUB");
    t.root.file("SUB/C.TXT", "ccc\n");
    Script s = t.script();
    s.key(pc::kKeyDown).keys("pp");  // SUB is listed first
    c.answer(s);
    Result r = s.run();
    ASSERT_FALSE(r.crashed) << c.name;
    EXPECT_EQ(t.printed(), c.printed) << c.name;
  }
}

TEST(Print, PageRangeQuestions) {
  Bench t;
  t.rec.print_mode = 1;
  t.rec.page_length = 5;
  t.rec.skip_lines = 1;
  t.rec.body_lines = 4;  // 2 lines on the first page, 3 on each later one
  t.root.file("A.TXT", Lines(20, "L%02d"));
  Result r = t.script()
                 .ctrl('p')
                 .key(pc::kKeyEnter)
                 .capture()  // 0 start page
                 .keys("3")
                 .key(pc::kKeyEnter)
                 .capture()  // 1 last page
                 .keys("2")
                 .key(pc::kKeyEnter)
                 .capture()  // 2 below the start: again
                 .keys("5")
                 .key(pc::kKeyEnter)
                 .run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(r.shots[0].text(11, 27, 40), "Start at page:") << r.shots[0].dump();
  EXPECT_EQ(r.shots[1].text(14, 27, 40), "Last page    :") << r.shots[1].dump();
  EXPECT_EQ(r.shots[2].text(14, 27, 43), "Last page    :   ");
  EXPECT_EQ(error_beeps(r), 0);
  EXPECT_EQ(t.printed(),
            "\r\nL06\r\nL07\r\nL08\r\n\fL09\r\nL10\r\nL11\r\n\fL12\r\nL13\r\nL14\r\n\f\r");

  // Start page 0 is page 1; an empty last page is the start page.
  Bench u;
  u.rec = t.rec;
  u.root.file("A.TXT", Lines(20, "L%02d"));
  Result r2 =
      u.script().ctrl('p').key(pc::kKeyEnter).keys("0").key(pc::kKeyEnter).key(pc::kKeyEnter).run();
  ASSERT_FALSE(r2.crashed);
  EXPECT_EQ(u.printed(), "\r\nL01\r\nL02\r\n\f\r");

  // Esc at a range question prints nothing.
  Bench v;
  v.root.file("A.TXT", "aaa\n");
  Result r3 =
      v.script().ctrl('p').key(pc::kKeyEnter).keys("2").key(pc::kKeyEnter).key(pc::kKeyEsc).run();
  ASSERT_FALSE(r3.crashed);
  EXPECT_EQ(v.printed(), "");
}

TEST(Print, PreviewCountsPagesForEachMode) {
  std::string runs;
  for (int i = 0; i < 40; ++i) runs += "a\n\n\n";
  const std::pair<std::string, const char*> cases[] = {
      {Lines(120), "    2    3    3    3"},  // every line text: 64+65 / 56+57 a page
      {runs, "    2    3    2    1"},        // blank runs: fewer pages in modes 2 and 3
  };
  for (const auto& [text, counts] : cases) {
    Bench t;
    t.root.file("A.TXT", text);
    Result r = t.script().alt('p').capture().keys("x").capture().run();
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.shots.size(), 2u);
    const Screen& p = r.shots[0];
    EXPECT_EQ(p.text(16, 1, 5), "A.TXT") << p.dump();
    EXPECT_EQ(p.text(16, 13, 29), " In print mode   ");
    EXPECT_EQ(p.ch[16][30], 0xBA);
    std::string shown;
    for (int mode = 0; mode < 4; ++mode) {
      EXPECT_EQ(p.text(18 + mode, 24, 24), std::string(1, char('0' + mode)));
      EXPECT_EQ(p.text(18 + mode, 50, 59), " page(s). ");
      shown += p.text(18 + mode, 45, 49);
    }
    EXPECT_EQ(shown, counts);
    EXPECT_EQ(r.shots[1].text(16, 1, 5), "     ");  // a key closes it
    EXPECT_EQ(r.shots[1].text(24, 9, 9), "0");      // the print mode is back
    EXPECT_EQ(t.printed(), "");
  }
}

TEST(Print, EscQuestionDuringPrinting) {
  const std::string text = Lines(3000);
  std::string full;
  {
    Bench t;
    t.root.file("A.TXT", text);
    ASSERT_FALSE(t.script().keys("pp").key(pc::kKeyEnter).run().crashed);
    full = t.printed();
    ASSERT_GT(full.size(), text.size());
  }
  struct Case {
    char answer;
    std::string printed;
    int error_beeps;
  };
  // Esc arrives after the first character: C goes on where it stopped, T ends
  // the file (its last line end follows), Esc ends the job with a form feed.
  const Case cases[] = {{'c', full, 0}, {'t', "\r\nl\r", 1}, {0, "\r\nl\f", 0}};
  for (const Case& c : cases) {
    Bench t;
    t.root.file("A.TXT", text);
    Script s = t.script();
    s.keys("pp").key(pc::kKeyEnter).eager_key(pc::kKeyEsc).capture();
    if (c.answer) {
      s.keys(std::string(1, c.answer));
    } else {
      s.key(pc::kKeyEsc);
    }
    Result r = s.run();
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].text(12, 10, 59), "[Esc] Abort ALL     [T]his file  or     [C]ontinue")
        << r.shots[0].dump();
    EXPECT_EQ(r.shots[0].text(2, 3, 7), "A.TXT");  // the status box
    EXPECT_EQ(t.printed(), c.printed) << "answer " << c.answer;
    EXPECT_EQ(error_beeps(r), c.error_beeps);
  }
}

TEST(Print, MarkedFilesWithCopies) {
  Bench t;
  t.root.file("A.TXT", "a\n");
  t.root.file("B.TXT", "b\n");
  t.root.file("C.TXT", "c\n");
  t.root.file("D.TXT", "d\n");
  Result r = t.script()
                 .key(pc::kKeySpace)
                 .keys("#")
                 .capture()
                 .keys("2")
                 .key(pc::kKeyEnter)
                 .key(pc::kKeyDown)
                 .key(pc::kKeySpace)
                 .key(pc::kKeyDown)
                 .key(pc::kKeySpace)
                 .keys("#")
                 .keys("3")
                 .key(pc::kKeyEnter)
                 .capture()
                 .key(pc::kKeyDown)  // the cursor on D.TXT, not marked
                 .keys("pp")
                 .capture()
                 .run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(r.shots[0].text(2, 6, 21), "How many copies?") << r.shots[0].dump();
  EXPECT_EQ(r.shots[1].text(0, 1, 13), "Copies:     3") << r.shots[1].dump();
  const std::string a = "\r\na\r\n\r\f", b = "\r\nb\r\n\r\f", c = "\r\nc\r\n\r\f";
  EXPECT_EQ(t.printed(), a + a + b + c + c + c);
  for (int row = 5; row <= 7; ++row) {
    EXPECT_NE(r.shots[2].ch[row][13], 0x11) << "row " << row << "\n" << r.shots[2].dump();
  }
}

TEST(Print, RedirectToFile) {
  Bench t;
  t.root.file("A.TXT", "hello\n");
  Result r = t.script()
                 .keys("r")
                 .capture()
                 .keys("out.txt")
                 .key(pc::kKeyEnter)
                 .keys("r")
                 .keys("out.txt")
                 .key(pc::kKeyEnter)
                 .capture()
                 .keys("y")
                 .run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(0, 2, 35), " Enter Filename to Redirect: > to:") << r.shots[0].dump();
  EXPECT_EQ(r.shots[1].text(3, 9, 38), " File Exist!  Overwrite? (y/n)") << r.shots[1].dump();
  // No codes, no final line end or form feed in a redirect file by default;
  // overwriting empties the file first.
  EXPECT_EQ(slurp(t.at("out.txt")), "\r\nhello\r\n");
  EXPECT_EQ(t.printed(), "");

  // With the codes on, the same job as to the printer except the final CR.
  Bench u;
  u.rec.redirect_codes_off = 0;
  u.rec.printer_code_init[0] = 'I';
  u.rec.printer_code_end[0] = 'E';
  u.root.file("A.TXT", "hello\n");
  ASSERT_FALSE(u.script()
                   .keys("r")
                   .keys("out.txt")
                   .key(pc::kKeyEnter)
                   .keys("pp")
                   .key(pc::kKeyEnter)
                   .run()
                   .crashed);
  EXPECT_EQ(slurp(u.at("out.txt")), "I\r\nhello\r\n\fE");
  EXPECT_EQ(u.printed(), "I\r\nhello\r\n\r\fE");
}

// A file of several megabytes, lines of every length (tabs, wrapping, blank
// runs), line numbers on: the redirect file, which reaches the disk in large
// writes, holds byte for byte the stream the printer got one block at a time,
// but for the printer's final CR.
TEST(Print, ALargeRedirectFileIsThePrinterStream) {
  Bench t;
  t.rec.redirect_codes_off = 0;
  t.rec.print_line_numbers = 1;
  t.rec.printer_code_end[0] = 'E';
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) {
    text += std::to_string(i) + (i % 3 ? "\t" : " ");
    text += std::string(size_t(i * 37 % 190), char('a' + i % 26));
    text += i % 11 ? " word, word.\n" : "\n\n\n";
  }
  t.root.file("A.TXT", text);
  const Result r = t.script()
                       .keys("r")
                       .keys("out.txt")
                       .key(pc::kKeyEnter)
                       .keys("pp")
                       .key(pc::kKeyEnter)
                       .run(60000);
  ASSERT_FALSE(r.crashed);
  std::string redirected = slurp(t.at("out.txt"));
  const std::string printed = t.printed();
  ASSERT_GT(redirected.size(), 3u << 20);
  ASSERT_EQ(redirected.substr(redirected.size() - 2), "\fE");
  // The printer stream has a CR before the final form feed.
  redirected.resize(redirected.size() - 2);
  redirected.append("\r\fE");
  EXPECT_TRUE(redirected == printed) << redirected.size() << " against " << printed.size();
}

TEST(Print, SingleSheetPrompts) {
  struct Case {
    std::string answers;  // one key per prompt
    std::string printed;
  };
  // Three sheets of three lines: a prompt before each; Esc drops the rest.
  const Case cases[] = {{"xxx", "\r\na\r\nb\r\nc\r\nd\r\n\r"}, {"x\x1b", "\r\na\r\n\r"}};
  for (const Case& c : cases) {
    Bench t;
    t.rec.single_sheet = 1;
    t.rec.page_length = 3;
    t.rec.skip_lines = 0;
    t.rec.body_lines = 3;
    t.root.file("A.TXT", "a\nb\nc\nd\n");
    Script s = t.script();
    s.keys("pp").key(pc::kKeyEnter).capture();
    for (char k : c.answers) {
      if (k == '\x1b') {
        s.key(pc::kKeyEsc);
      } else {
        s.keys(std::string(1, k)).capture();
      }
    }
    Result r = s.run();
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.shots[0].text(9, 9, 41), "S I N G L E   S H E E T   F E E D") << r.shots[0].dump();
    EXPECT_EQ(r.shots[0].text(12, 9, 25), "Insert page:    1");
    EXPECT_EQ(r.shots[1].text(12, 9, 25), "Insert page:    2") << r.shots[1].dump();
    EXPECT_EQ(t.printed(), c.printed);
  }
}

TEST(Print, PrinterNotReady) {
  Bench t;
  t.root.file("A.TXT", "hello\n");
  // A port that cannot be opened fails before the job; a command that fails is
  // found when the job's bytes are sent or the port is closed.
  // The row below tells why, cut to fit inside the box.
  struct Case {
    std::string port, what, keys, reason;
  };
  const Case cases[] = {
      {"QUILLPT1=/nonexistent-dir/lpt1.prn", "cannot be opened", "pp",
       "/nonexistent-dir/lpt1.prn: No such file or directory"},
      {"QUILLPT1=|cat >/dev/null; exit 3", "command fails", "pp\r",
       "The printer command exited with status 3"},
      {"QUILLPT1=|true", "command reads nothing", "pp\r",
       "The printer command ended before it took the job"},
      {"QUILLPT1=|cat >/dev/null; printf 'lp: %090d\\n' 7 >&2; exit 1", "says why", "pp\r",
       "lp: " + std::string(71, '0')},
  };
  for (const auto& [port, what, keys, reason] : cases) {
    Script s(t.root.path());
    std::ofstream(t.cfg.path() + "/quil6.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(&t.rec), sizeof t.rec);
    s.drive('E', t.cfg.path()).env("QUILDATA=E:\\").env(port);
    Result r = s.keys(keys).capture().keys("x").capture().run();
    ASSERT_FALSE(r.crashed) << what;
    ASSERT_EQ(r.shots.size(), 2u) << what;
    EXPECT_EQ(r.shots[0].text(2, 2, 32), " Printer not ready. Press a key") << what << "\n"
                                                                            << r.shots[0].dump();
    EXPECT_EQ(r.shots[0].attr[2][2], 0x40);
    std::string row3 = " " + reason;
    row3.resize(76, ' ');
    EXPECT_EQ(r.shots[0].text(3, 2, 77), row3) << what;
    EXPECT_EQ(r.shots[0].attr[3][40], 0x40);
    EXPECT_EQ(r.shots[1].text(2, 2, 32).find("Printer"), std::string::npos) << what;
  }
}

TEST(Print, FormFeedCommand) {
  Bench t;
  t.root.file("A.TXT", "hello\n");
  Result r = t.script().keys("pf").capture().run();
  ASSERT_FALSE(r.crashed);
  EXPECT_EQ(t.printed(), "\f");
}

}  // namespace
