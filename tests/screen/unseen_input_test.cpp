// Input that must not act where the user did not aim it: clicks outside the
// area a screen gives the mouse, pasted text outside a line entry (and line ends
// or escapes inside one), and anything typed while the terminal is too small
// to show the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/keys.h"

namespace {

using pc::headless::Event;
using scenario::Result;
using scenario::Screen;
using scenario::Session;

namespace fs = std::filesystem;

Event Paste(const std::string& text) {
  Event e{};
  e.kind = Event::kPaste;
  e.text = text;
  return e;
}

Event Size(int rows, int cols) {
  Event e{};
  e.kind = Event::kScreenSize;
  e.row = uint8_t(rows);
  e.col = uint8_t(cols);
  return e;
}

bool SameScreen(const Screen& a, const Screen& b) { return a.dump() == b.dump(); }

bool QuitMenuOpen(const Screen& s) { return s.text(5, 57, 73) == "  Quit Quillmate?"; }

TEST(ClickOutsideTheArea, QuitMenuAnswersEscAndOnlyYesQuits) {
  struct Case {
    int row, col;
    bool quits;
  };
  // The menu's title and question, a row of the list under its left frame, and [Y]es.
  for (const Case c :
       {Case{3, 70, false}, Case{5, 60, false}, Case{20, 56, false}, Case{7, 60, true}}) {
    Session s;
    s.script.capture().key(pc::kKeyEsc).capture().click(c.row, c.col).capture();
    const Result r = s.Go();
    EXPECT_EQ(r.quit, c.quits) << c.row << "," << c.col;
    if (c.quits) continue;
    ASSERT_EQ(r.shots.size(), 3u);
    EXPECT_TRUE(QuitMenuOpen(r.shots[1])) << r.shots[1].dump();
    // Back on the file list as it was, no other menu open.
    EXPECT_TRUE(SameScreen(r.shots[0], r.shots[2])) << r.shots[2].dump();
  }
}

TEST(ClickOutsideTheArea, PulldownPicksNothingAndStaysOpen) {
  struct Case {
    const char* menu;
    int row, col;
  };
  // Each pull-down's own title, the list beside it, the path line; the View
  // pull-down has rules of its own inside its box only.
  for (const Case c :
       {Case{"H", 3, 63}, Case{"H", 10, 5}, Case{"H", 0, 60}, Case{"V", 3, 18}, Case{"V", 12, 20},
        Case{"S", 3, 56}, Case{"F", 20, 10}, Case{"P", 3, 26}, Case{"P", 24, 40}}) {
    Session s;
    s.script.keys(c.menu).capture().click(c.row, c.col).capture().key(pc::kKeyEsc).capture();
    const Result r = s.Go();
    ASSERT_EQ(r.shots.size(), 3u);
    EXPECT_TRUE(SameScreen(r.shots[0], r.shots[1]))
        << c.menu << " " << c.row << "," << c.col << r.shots[1].dump();
    EXPECT_FALSE(SameScreen(r.shots[1], r.shots[2]));  // Esc still closes it
  }
}

// The status line's fields reach the screen's edges (a test of the file list
// has them); the menu bar's do not.
TEST(ClickOutsideTheArea, TopBarEdgesAsTheyRead) {
  // Column 79 of the menu bar.
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{3, 79}, {0, 79}}) {
    Session s;
    s.script.capture().click(row, col).capture();
    const Result r = s.Go();
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_TRUE(SameScreen(r.shots[0], r.shots[1])) << row << "," << col << r.shots[1].dump();
    EXPECT_FALSE(r.quit);
  }
  // Column 0 of the bar is the margins field, as a click there reads.
  Session s;
  s.script.capture().click(3, 0).capture();
  const Result r = s.Go();
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_FALSE(SameScreen(r.shots[0], r.shots[1]));
}

TEST(Paste, OnTheListRunsNoCommand) {
  Session s;
  s.dir.file("A.TXT", "text\n");
  s.script.capture();
  for (const char* text : {" fdy", "qy", "\x1bqy", "\ry", "\x04y"}) s.script.event(Paste(text));
  s.script.capture();
  const Result r = s.Go();
  EXPECT_FALSE(r.quit);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_TRUE(SameScreen(r.shots[0], r.shots[1])) << r.shots[1].dump();
  EXPECT_TRUE(fs::exists(s.dir.path() + "/A.TXT"));
}

TEST(Paste, IntoAPromptTypesTextUpToItsLengthAndNeverSubmits) {
  Session s;
  // The scroll-speed prompt takes three characters; line ends, Esc and a
  // control byte in the paste are dropped, the rest beyond three ignored.
  s.script.ctrl('S')
      .event(Paste("4\r\n\x1b\x03"
                   "2\n"))
      .capture();
  s.script.event(Paste("7")).capture().key(pc::kKeyEnter);
  s.script.ctrl('S').capture().key(pc::kKeyEsc);
  const Result r = s.Go();
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(r.shots[0].text(11, 25, 56), "Enter mouse scroll speed (0-100)") << r.shots[0].dump();
  EXPECT_EQ(r.shots[0].text(12, 33, 35), "42 ");
  EXPECT_EQ(r.shots[1].text(12, 33, 35), "427");
  EXPECT_EQ(r.shots[2].text(14, 33, 35), "100");  // 427 was taken, as typed, and capped
}

TEST(TooSmall, KeysAndClicksAreDroppedAndTheScreenComesBack) {
  Session s;
  s.dir.file("A.TXT", "text\n");
  s.script.capture().event(Size(20, 70));
  s.script.alt('D').keys("y").key(pc::kKeyEnter).click(3, 20).keys("Y");
  s.script.event(Size(25, 80)).capture();
  const Result r = s.Go();
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_TRUE(fs::exists(s.dir.path() + "/A.TXT"));
  EXPECT_TRUE(SameScreen(r.shots[0], r.shots[1])) << r.shots[1].dump();
}

TEST(TooSmall, QuitKeysEndTheProgramInOrder) {
  for (const uint16_t quit_key : {pc::key_of_char('q'), uint16_t(0x2E03)}) {
    Session s;
    fs::remove(s.dir.path() + "/quil6.dat");
    s.script.keys("H").event(Size(20, 70)).key(quit_key);
    const Result r = s.Go();
    EXPECT_TRUE(r.quit);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(fs::exists(s.dir.path() + "/quil6.dat"));  // the settings saved, as by Quit
  }
}

}  // namespace
