// The Help menu, the main help screen and the screens it launches, the Alt,
// Ctrl and mouse key screens, and the information screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "harness.h"
#include "platform/keys.h"

namespace {

using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::Session;
using scenario::TempDir;

// Text attribute bytes: the high digit is the background, the low one the foreground. The names
// tell half the story: in the pull-down kBar is the plain body colour, while kHigh paints both the
// selected row and the hot letters.
constexpr uint8_t kNormal = 0x07, kHigh = 0x31, kBar = 0x1F, kToday = 0x09;

// Reads n cells from col onwards. Screen::text takes an inclusive last column, hence the minus
// one: 13 cells from column 60 end at 72.
std::string At(const Screen& s, int row, int col, size_t n) {
  return s.text(row, col, col + int(n) - 1);
}

// Each capture adds one shot, so the indices below follow the order of the captures: menu, Alt-key
// screen, menu again, bar on Abort, bar wrapped to the top, menu closed. A capture put in between
// shifts all the later indices.
TEST(HelpMenu, ListsItsItemsAndStaysOpenAfterAHelpScreen) {
  Session run;
  // H opens the pull-down and A picks its second item. The x closes the help screen alone; the
  // menu beneath must not take it as a choice.
  run.script.keys("H").capture().keys("A").capture().keys("x").capture();
  // The bar stays on item 2 after the Alt-key screen: three Downs reach Abort.
  run.script.key(pc::kKeyDown).key(pc::kKeyDown).key(pc::kKeyDown).capture();
  run.script.key(pc::kKeyDown).capture().key(pc::kKeyEsc).capture();
  const Result r = run.Go();
  // ASSERT rather than EXPECT: with fewer shots the indexing below would read past the end of the
  // vector, so the test has to stop here.
  ASSERT_EQ(r.shots.size(), 6u);
  const Screen& m = r.shots[0];
  const char* const items[] = {"[H]elp screen", "[A]lt-keys", "[C]trl-keys", "[M]ouse help",
                               "[Esc]  Abort"};
  // Items stand on every second row from 6, so the fifth, Abort, is on row 14. That is the row
  // where the bar is looked for after the three Downs: 8 + 3 * 2 = 14.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(At(m, 6 + 2 * i, 60, strlen(items[i])), items[i]) << m.dump();
  EXPECT_EQ(m.attr[8][61], kHigh) << m.dump();  // hot letter
  EXPECT_EQ(m.attr[6][55], kHigh);              // the bar on item 1, columns 55 to 78
  EXPECT_EQ(m.attr[6][78], kHigh);
  EXPECT_EQ(m.attr[8][55], kBar);
  // In code page 437 these are the double-line lower right and lower left corners. Both turn
  // upward, so the frame opens between columns 61 and 68 towards the row above.
  EXPECT_EQ(m.ch[4][61], 0xBC);
  EXPECT_EQ(m.ch[4][68], 0xC8);
  EXPECT_EQ(At(r.shots[1], 10, 14, 8), "ALT-KEYS");
  EXPECT_EQ(At(r.shots[2], 6, 60, 13), "[H]elp screen");  // back in the pull-down
  EXPECT_EQ(r.shots[3].attr[14][55], kHigh);              // the bar on Abort
  EXPECT_EQ(r.shots[4].attr[6][55], kHigh);               // and round to item 1
  EXPECT_NE(At(r.shots[5], 6, 60, 13), "[H]elp screen");
}

TEST(HelpScreen, ShowsTheKeysColoursAndFunctionKeys) {
  Session run;
  // The first H opens the pull-down, the second chooses its Help screen item.
  run.script.keys("H").keys("H").capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 1u);
  const Screen& s = r.shots[0];
  EXPECT_EQ(At(s, 1, 2, 58), "Use the cursor keys to move to the file you want to print.")
      << s.dump();
  EXPECT_EQ(At(s, 2, 2, 44), "[Home] = top-left       [End] = bottom-right");
  EXPECT_EQ(At(s, 3, 2, 44), "The space bar will mark or unmark the files.");
  EXPECT_EQ(At(s, 4, 2, 58), "Copy/Move to SUB means \\SUB, from the root: \\TMP\\SUB, D:\\ ");
  // {row, label, explanation}; the label's leader of CDh and a 10h fill columns 2 to 11.
  struct Row {
    int row;
    std::string label, explanation;
  };
  const Row rows[] = {
      {5, "[ H]", " Help menu"},
      {6, "[ S]", " Settings"},
      {7, "[Ctrl-A]", " Shows Ctrl-keys functions"},
      {8, "[Alt-A]", " Shows Alt-keys  functions"},
      {9, "[TAB]", " Mark All Toggle"},
      {10, "[Page Dn]", " Display more Files if any."},
      {11, "[ 0]", " Put you in Print\xFAMode0  normal"},
      {12, "[ 1]", " Put you in Print\xFAMode1"},
      {13, "[ 2]", " Print\xFAMode2  skips extra blank lines past 1"},
      {14, "[ 3]", " Print\xFAMode3  skips most blank lines"},
      {15, "[Alt-B]", " Toggle Ibm/User defined Box Graphics"},
      {16, "[Alt-C]", " Change Colors"},
      {17, "[Alt-D]", " Delete File under cursor"},
      {18, "[Alt-F]", " Toggle Cursor Blink"},
      {19, "[Alt-I]", " Toggle on/off the Information Display."},
      {20, "[Alt-P]", " Preview # of pages printed for each P_mode"},
      {21, "[Alt-R]", " Rename"},
      {22, "[Alt-S]", " Toggle Sound"},
      {23, "[Esc]", " Quit."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Pads the label to nine cells and adds the arrow, ten in all: "[ H]" has 4 characters and
    // gets 5 of CDh, "[Page Dn]" has 9 and gets none. A label over nine characters would make the
    // unsigned subtraction wrap to a huge count.
    std::string expect = row.label + std::string(9 - row.label.size(), '\xCD') + "\x10";
    EXPECT_EQ(At(s, row.row, 2, 10), expect);
    EXPECT_EQ(At(s, row.row, 12, row.explanation.size()), row.explanation);
    EXPECT_EQ(s.attr[row.row][12], kNormal);
  }
  // The key column is highlighted over its whole height, also where it is empty. Keys stand on the
  // odd rows 11 to 23, so rows 1 to 10 and the even rows after them must be blank.
  for (int row = 1; row <= 23; ++row) {
    if (row < 11 || row % 2 == 0) {
      EXPECT_EQ(At(s, row, 60, 4), "    ") << row;
    }
    EXPECT_EQ(s.attr[row][60], kHigh) << row;
  }
  // {row, text, colour}
  const std::tuple<int, const char*, uint8_t> legend[] = {
      {1, "TODAY FILES  ", kToday}, {2, "in this color", kToday}, {4, "Directories  ", kHigh},
      {5, "in this color", kHigh},  {7, "Mark files   ", kBar},   {8, "in this color", kBar},
  };
  for (const auto& [row, text, attr] : legend) {
    EXPECT_EQ(At(s, row, 65, 13), text);
    EXPECT_EQ(s.attr[row][65], attr);
  }
  const char* const keys[] = {"F1", "F2", "F4", "F5", "F9", "F10", "/"};
  const char* const what[] = {"Help", "Select Margins", "Pick Printer", "Make Directory",
                              "Info", "Mouse Help",     "Find a name"};
  // Seven keys two rows apart fill rows 11 to 23; F10, at index 5, is on row 21.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(At(s, 11 + 2 * i, 61, strlen(keys[i])), keys[i]);
    EXPECT_EQ(s.attr[11 + 2 * i][61], kHigh);
    EXPECT_EQ(At(s, 11 + 2 * i, 65, strlen(what[i])), what[i]);
    EXPECT_EQ(s.attr[11 + 2 * i][65], kNormal);
  }
  EXPECT_EQ(s.ch[0][0], 0xC9);
  EXPECT_EQ(s.ch[24][79], 0xBC);
}

TEST(HelpScreen, LaunchesTheScreensOfItsFunctionKeys) {
  Session run;
  // F1 is pressed while the help screen is already open. The sequence then goes on without
  // reopening the help screen, so each launched screen has to return to it for the next key to
  // work.
  run.script.keys("H").keys("H").key(pc::kKeyF1).capture();
  run.script.key(pc::kKeyF4).capture().key(pc::kKeyEsc).capture();
  run.script.key(pc::kKeyF9).capture().keys("x").capture();
  run.script.key(pc::kKeyF10).capture().keys("x").capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 7u);
  // The start of the help screen's first line, used to tell whether that screen is showing.
  const std::string intro = "Use the cursor keys";
  EXPECT_EQ(At(r.shots[0], 1, 2, intro.size()), intro);  // F1 does nothing
  EXPECT_EQ(At(r.shots[1], 2, 2, 36), "Choose number of printer to install.");
  EXPECT_EQ(At(r.shots[2], 1, 2, intro.size()), intro);  // still there, waiting
  EXPECT_EQ(At(r.shots[3], 8, 9, 7), "I N F O");
  EXPECT_EQ(At(r.shots[4], 1, 2, intro.size()), intro);
  const Screen& mouse = r.shots[5];
  EXPECT_EQ(At(mouse, 10, 14, 10), "MOUSE-KEYS") << mouse.dump();
  // The key that closes the mouse screen closes the help screen too.
  EXPECT_EQ(At(r.shots[6], 6, 60, 13), "[H]elp screen") << r.shots[6].dump();
  // The menu and the help text could both be on the screen, since they occupy different columns,
  // so the absence of the help text is checked as well.
  EXPECT_NE(At(r.shots[6], 1, 2, intro.size()), intro);
}

TEST(KeyHelpScreens, ShowTheirTitlesAndKeyLines) {
  struct Case {
    const char* name;
    uint16_t key;
    std::string title;
    // Column of the right frame line. The left one is at column 12 in all three cases, but the
    // mouse screen reaches the last column, 79.
    int right;
    // Pairs of screen row and the text expected there from column 14. A row without a pair, such
    // as 14 and 17 of the Ctrl screen, is not checked.
    std::vector<std::pair<int, std::string>> lines;
  };
  const Case cases[] = {
      {"alt",
       pc::alt_key('a'),
       "ALT-KEYS",
       68,
       {{12, "[Alt-A]    This Alt-Key Screen"},
        {13, "[Alt-B]    Toggle Ibm/User defined Box Graphics"},
        {14, "[Alt-C]    Change Colors "},
        {15, "[Alt-D]    Delete File under cursor"},
        {16, "[Alt-F]    Toggle Cursor Flash \x0F"},
        {17, "[Alt-I]    Toggle on/off Information Display."},
        {18, "[Alt-M]    Toggle auto Mark advance  \x11"},
        {19, "[Alt-P]    Preview # of pages printed in each P_mode"},
        {20, "[Alt-R]    Rename file under cursor"},
        {21, "[Alt-S]    Toggle Sound   \x0E"}}},
      {"ctrl",
       pc::ctrl_key('a'),
       "CTRL-KEYS",
       68,
       {{12, "[Ctrl-A]   This Ctrl-Key Screen"},
        {13, "[Ctrl-B]   Toggle Mouse Left/Right buttons"},
        {15, "[Ctrl-F]   Toggle Filter on/off for removing"},
        {16, "           characters < 32  Except Tabs Lf CR.   \x15"},
        {18, "[Ctrl-P]   Print file from page n to page n"},
        {19, "[Ctrl-R]   Refresh screen"},
        {20, "[Ctrl-S]   Set Mouse Scroll Speed (view)"},
        {21, "[Ctrl-N]   Toggle Print line numbers"},
        {22, "[Ctrl-X]   Toggle Sorting > Alpha - Extension - None"}}},
      {"mouse",
       pc::kKeyF10,
       "MOUSE-KEYS",
       79,
       {{12, "[Ctrl-B]   Reverse Left/Right mouse buttons"},
        {13, "[Ctrl-S]   Set Mouse Scroll Speed (view)"},
        {15, "In File display move the mouse pointer to the selected file."},
        {16, "Pressing the LEFT button will select the file. Pressing the "},
        {17, "LEFT button again will View it. If it's a Dir you can go to"},
        {18, "that path. The RIGHT button will Mark the files."},
        {19, "Choose options on the bottom or top menu bar by pointing the"},
        {20, "mouse and clicking the left button. Inside a menu the LEFT button"},
        {21, "selects and the RIGHT Escapes."},
        {22, "If you reverse the buttons then reverse Left/Right above."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session run;
    // The key is pressed straight from the start of the session, without the Help menu, and x
    // stands for an arbitrary key that closes the screen.
    run.script.key(c.key).capture().keys("x").capture();
    const Result r = run.Go();
    ASSERT_EQ(r.shots.size(), 2u);
    const Screen& s = r.shots[0];
    // The title stands on the top frame line, every character highlighted.
    EXPECT_EQ(At(s, 10, 14, c.title.size()), c.title) << s.dump();
    for (size_t i = 0; i < c.title.size(); ++i) EXPECT_EQ(s.attr[10][14 + i], kHigh);
    EXPECT_EQ(s.ch[10][12], 0xC9);
    EXPECT_EQ(s.ch[11][12], 0xBA);
    EXPECT_EQ(s.ch[11][c.right], 0xBA);
    EXPECT_EQ(s.ch[23][c.right], 0xBC);
    for (const auto& [row, text] : c.lines) {
      EXPECT_EQ(At(s, row, 14, text.size()), text);
      EXPECT_EQ(s.attr[row][14], kBar);
    }
    EXPECT_NE(At(r.shots[1], 10, 14, c.title.size()), c.title);  // a key closes it
  }
  Session run;
  run.script.key(pc::kKeyF10).capture();
  // Copies the screen, because the Result is a temporary that is gone after this statement; a
  // reference into its shots would dangle. at() throws if no shot was taken.
  const Screen s = run.Go().shots.at(0);
  // The literal is split after the first FFh because a hex escape takes in every hex digit that
  // follows, and the F10 would become part of it. The pieces make 1 + 8 + 1 + 6 + 1 = 17 cells.
  EXPECT_EQ(At(s, 10, 24, 17),
            "\xFF"
            "F10=This\xFFscreen\xFF");
  EXPECT_EQ(s.attr[10][25], kBar);
}

// The settings directory is shown as the host path: QUILDATA's, else the
// user's settings directory, else (no home known) the start directory.
TEST(InfoScreen, ShowsTheMouseDosVersionAdapterAndSettingsDirectory) {
  struct Case {
    const char* name;
    bool mono, mouse;
    // "HOME=C" is a marker, not the value passed on: the host path of the temporary directory is
    // unknown until the case runs, and is put in below. Other non-empty values are passed as they
    // stand, and an empty one sets nothing.
    std::string env;
    // mouse_text and kind carry trailing blanks up to the width of "yes" and "Color", so leftover
    // characters in those cells would fail the comparison.
    std::string mouse_text, card, kind, dir;  // dir below C:'s host directory
  };
  const Case cases[] = {
      {"colour", false, true, "", "yes", "VGA", "Color", "/"},
      {"home", false, true, "HOME=C", "yes", "VGA", "Color", "/home/.config/quillmate/"},
      {"mono", true, false, "QUILDATA=C:\\CFG", "no ", "MDA", "Mono ", "/CFG/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Resolves symbolic links in the temporary path, so that the expected text is the resolved
    // path the screen is to show.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    scenario::write_quiet_settings(dir.path(), c.mono ? "quil6.mon" : "quil6.dat");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The settings then go into CFG too, the directory that QUILDATA names.
    if (c.env.rfind("QUILDATA", 0) == 0) {
      dir.mkdir("CFG");
      scenario::write_quiet_settings(dir.path() + "/CFG", c.mono ? "quil6.mon" : "quil6.dat");
    }
    Script script(dir.path());
    if (c.mono) script.mono();
    if (!c.mouse) script.no_mouse();
    if (c.env == "HOME=C") {
      script.env("HOME=" + root + "/home");
    } else if (!c.env.empty()) {
      script.env(c.env);
    }
    // F9 can be the first key because the quiet settings keep the title screen from waiting. The
    // long-directory test below writes no settings and has to spend a key on it.
    script.key(pc::kKeyF9).capture().keys("x").capture();
    const Result r = script.run();
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.shots.size(), 2u);
    const Screen& s = r.shots[0];
    EXPECT_EQ(At(s, 8, 9, 7), "I N F O") << s.dump();
    EXPECT_EQ(At(s, 10, 9, 6), "MOUSE:");
    EXPECT_EQ(At(s, 10, 24, 12), "DOS VERSION:");
    EXPECT_EQ(At(s, 10, 49, 11), "VIDEO CARD:");
    EXPECT_EQ(At(s, 12, 9, 41), "SET QUILDATA=     ( \x19 set up as below: \x19)");
    EXPECT_EQ(At(s, 10, 17, 3), c.mouse_text);
    EXPECT_EQ(At(s, 10, 36, 5), " 6.22");
    EXPECT_EQ(At(s, 10, 61, 7), c.card + std::string(7 - c.card.size(), ' '));
    EXPECT_EQ(At(s, 11, 61, 5), c.kind);
    const std::string shown = root + c.dir;
    // Must hold before the next line: with a longer path the unsigned 64 - size would wrap, and
    // the text would no longer fit one row.
    ASSERT_LE(shown.size(), 64u);
    EXPECT_EQ(At(s, 13, 9, 64), shown + std::string(64 - shown.size(), ' ')) << s.dump();
    EXPECT_EQ(s.ch[7][7], 0xC9);
    EXPECT_NE(At(r.shots[1], 8, 9, 7), "I N F O");
  }
}

// A settings directory too long for one row wraps over the rows left in the
// window, inside its frame, and nothing outside the window is left changed.
TEST(InfoScreen, KeepsALongSettingsDirectoryInsideItsWindow) {
  TempDir dir;
  Script script(dir.path());
  const std::string dir150(150, 'D');
  script.env("QUILDATA=C:\\" + dir150);
  // The first capture, before the window opens, is the reference that the last one is compared
  // with after it closes.
  script.keys("x").capture().key(pc::kKeyF9).capture().keys("x").capture();  // past the title
  const Result r = script.run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 3u);
  const Screen& open = r.shots[1];
  const std::string shown = std::filesystem::canonical(dir.path()).string() + "/" + dir150 + "/";
  // Bounds the wrap: more than 128 characters need at least three rows, and 320 fill the five rows
  // 13 to 17. A root of 20 characters gives 20 + 1 + 150 + 1 = 172, that is 64, 64 and 44.
  ASSERT_GT(shown.size(), 128u);
  ASSERT_LE(shown.size(), 5 * 64u);
  for (int row = 13; row <= 17; ++row) {
    // Offset of this row's share of the path. Rows beyond its end expect 64 blanks, and the test
    // of at keeps substr from throwing on a start past the end.
    const size_t at = size_t(row - 13) * 64;
    const std::string part = at < shown.size() ? shown.substr(at, 64) : "";
    EXPECT_EQ(At(open, row, 9, 64), part + std::string(64 - part.size(), ' ')) << open.dump();
  }
  // The text cells run from column 9 to 72, right up to the frame at 73, so one character too many
  // in a row would overwrite the frame here.
  for (int row = 8; row <= 17; ++row) {
    EXPECT_EQ(open.ch[row][7], 0xBA) << row;
    EXPECT_EQ(open.ch[row][73], 0xBA) << row;
  }
  EXPECT_EQ(open.ch[18][73], 0xBC);
  // Compares whole rows, including the cells beside the window and row 18, where a path running
  // too far would leave traces after the window closes.
  for (int row = 13; row <= 18; ++row) EXPECT_EQ(r.shots[2].row(row), r.shots[0].row(row)) << row;
}

}  // namespace
