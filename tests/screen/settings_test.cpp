// The Set menu, the DEFAULT SETTINGS screen and its toggles, the printer codes
// editor, the printer table, the colour screen, the box character editor and
// the start and exit options, seen on the screen and in the settings file
// written at Quit.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/keys.h"

namespace {

using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::TempDir;

// Default colours: normal 07h, highlight 31h, mark (and so bar_attr) 1Fh, cursor 6Eh.
constexpr uint8_t kNormal = 0x07, kHigh = 0x31, kBar = 0x1F, kCursor = 0x6E;

// The common session, and quitting it to read the settings file it wrote.
struct Session : scenario::Session {
  // Quits through the Quit menu; the screens and the settings file written at exit.
  struct Outcome {
    Result r;
    std::vector<uint8_t> file;
  };
  // The script must already have closed whatever it opened, since the Esc and Y typed here have to
  // reach the file list and its Quit menu. That is why callers add their own Escs first, one for
  // each screen or menu still open.
  Outcome QuitAndRead() {
    script.key(pc::kKeyEsc).keys("Y");
    Outcome o{Go(), {}};
    // This check doesn't stop the function, so the file is read even after a failed quit. A file
    // that can't be opened gives an empty vector, which the callers' size check catches before
    // they index into it.
    EXPECT_TRUE(o.r.quit) << o.r.last.dump();
    std::ifstream f(dir.path() + "/quil6.dat", std::ios::binary);
    o.file.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return o;
  }
};

// Opens the settings screen from the file list: the Set menu, then its item.
Script& OpenSettings(Script& s) { return s.keys("S").keys("S"); }

// Turns one printer code field into text: at most 11 bytes, ended early by a 255. Bytes 27 64 255
// give "27 64", a leading 255 gives an empty string, and a 0 is printed like other codes. The
// field must lie inside the file, as there is no bounds check; callers check the size first.
std::string Values(const std::vector<uint8_t>& file, int offset) {
  std::string s;
  for (int i = offset; i < offset + 11 && file[i] != 255; ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(file[i]);
  }
  return s;
}

TEST(SettingsScreen, ShowsItsLabelsKeyLettersAndDefaultValues) {
  Session run;
  OpenSettings(run.script).capture();
  const Result r = run.Go();
  // at() throws when the capture is missing, which fails the test instead of reading past the end
  // of the vector.
  const Screen& s = r.shots.at(0);
  // {row, col, text, column of the highlighted key letter}
  struct Label {
    // key_col is a screen column, not an index into text: in "Printer Setup" at column 3 the key
    // is the S, eight places on, so 11.
    int row, col;
    std::string text;
    int key_col;
  };
  const Label labels[] = {
      {9, 3, "Box Characters :", 3},
      {9, 54, "Pmode", 54},
      {11, 3, "Edit user defined characters", 3},
      {11, 54, "Header", 54},
      {13, 3, "Change colors", 3},
      {13, 54, "T-printer", 54},
      {15, 3, "Printer Setup", 11},
      {15, 30, "snOw", 32},
      {15, 54, "New copy date", 54},
      {17, 3, "single sheet Feed", 16},
      {17, 30, "R-control codes", 30},
      {17, 54, "Margins", 54},
  };
  EXPECT_EQ(s.text(7, 3, 38), "DEFAULT SETTINGS  ::: [Esc] to leave") << s.dump();
  for (const Label& l : labels) {
    SCOPED_TRACE(l.text);
    // The last column given to text() is included, hence the -1: "Pmode" at column 54 is read from
    // 54 to 58.
    EXPECT_EQ(s.text(l.row, l.col, l.col + int(l.text.size()) - 1), l.text);
    EXPECT_EQ(s.attr[l.row][l.key_col], kHigh);
    // The cell after the key letter must be back in the bar colour, so a highlight running over
    // into the rest of the label is caught.
    EXPECT_EQ(s.attr[l.row][l.key_col + 1], kBar);
  }
  // {row, col, value}
  const std::pair<std::pair<int, int>, std::string> values[] = {
      {{9, 65}, "PM0"},    {{11, 64}, " OFF "},
      {{13, 64}, "Lpt1"},  {{9, 20}, "IBM Box Graphics     "},
      {{17, 20}, " OFF "}, {{17, 45}, " OFF "},
      {{15, 35}, " OFF "}, {{15, 67}, " OFF "},
  };
  for (const auto& [at, v] : values) {
    EXPECT_EQ(s.text(at.first, at.second, at.second + int(v.size()) - 1), v)
        << at.first << "," << at.second;
  }
  // Sample box in the code page 437 line characters: corners and a tee on top, tees and a crossing
  // in the middle, then the lower edge. Rows 9, 11 and 13 hold these lines; the row between them
  // holds the uprights.
  EXPECT_EQ(s.text(9, 44, 48), "\xDA\xC4\xC2\xC4\xBF");
  EXPECT_EQ(s.text(11, 44, 48), "\xC3\xC4\xC5\xC4\xB4");
  EXPECT_EQ(s.text(13, 44, 48), "\xC0\xC4\xC1\xC4\xD9");
  // The window (rows 7-18, columns 1-72) framed in the highlight colour.
  EXPECT_EQ(s.ch[18][1], 0xC8);
  EXPECT_EQ(s.ch[12][72], 0xBA);
  EXPECT_EQ(s.attr[12][72], kHigh);
}

TEST(SettingsScreen, PrintModeCyclesAndTheStatusLineFollows) {
  Session run;
  OpenSettings(run.script);
  // The mode starts at PM0 and each P moves it on by one, so the four captures show PM1, PM2, PM3
  // and, after the wrap, PM0 again.
  for (int i = 0; i < 4; ++i) run.script.keys("P").capture();
  const Result r = run.Go();
  const char* const modes[] = {"PM1", "PM2", "PM3", "PM0"};
  // The shorter texts are padded to three columns, so going from "III" to "0" must also blank the
  // two cells left over.
  const char* const status[] = {"I  ", "II ", "III", "0  "};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.shots.at(i).text(9, 65, 67), modes[i]);
    EXPECT_EQ(r.shots.at(i).text(24, 9, 11), status[i]) << r.shots.at(i).dump();
  }
}

TEST(SettingsScreen, CopyDateShowsTheCautionBoxOnceAndStoresOne) {
  Session run;
  // The first N switches the setting on and brings up the box, x closes it, and the second N
  // switches it off with no box. The last N switches it on again for the check on the file.
  OpenSettings(run.script).keys("N").capture().keys("x").capture().keys("N").capture().keys("N");
  // Should the box come up again, x is spent on closing it, which leaves one Esc for the settings
  // screen and one for the Set menu.
  run.script.keys("x").key(pc::kKeyEsc).key(pc::kKeyEsc);
  const auto [r, file] = run.QuitAndRead();
  ASSERT_GE(r.shots.size(), 3u);
  const Screen& box = r.shots[0];
  EXPECT_EQ(box.text(21, 22, 64), "CAUTION: unconventional setup. Press a key.") << box.dump();
  EXPECT_EQ(box.attr[21][22], kCursor);
  EXPECT_EQ(box.ch[20][20], 0xC9);
  const Screen& on = r.shots[1];
  EXPECT_EQ(on.text(15, 67, 71), " ON  ");
  EXPECT_NE(on.text(21, 22, 29), "CAUTION:");
  const Screen& off = r.shots[2];
  EXPECT_EQ(off.text(15, 67, 71), " OFF ");
  EXPECT_NE(off.text(21, 22, 29), "CAUTION:");
  ASSERT_EQ(file.size(), 316u);
  EXPECT_EQ(file[0xC1], 1);  // switched on a second time: stored as 1, never 2
}

TEST(SettingsScreen, ARightClickOnTheCautionBoxOnlyClosesTheBox) {
  Session run;
  // The third argument is the button, 2 being the right one. The same button leaves the settings
  // screen when no box is up, so the click must be used up by the box and not act on the screen
  // beneath.
  OpenSettings(run.script).keys("N").click(21, 30, 2).capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(r.shots[0].text(7, 3, 18), "DEFAULT SETTINGS") << r.shots[0].dump();
  EXPECT_NE(r.shots[0].text(21, 22, 29), "CAUTION:");
}

TEST(SettingsScreen, TogglesShowTheirNewValues) {
  Session run;
  // Six settings are toggled once, then R and T a second time. The file should therefore hold the
  // starting values for those two and changed values for O, F, B and H.
  OpenSettings(run.script).keys("RTOFBH").capture().keys("RT").capture();
  run.script.key(pc::kKeyEsc).key(pc::kKeyEsc);
  const auto [r, file] = run.QuitAndRead();
  ASSERT_GE(r.shots.size(), 2u);
  const Screen& s = r.shots[0];
  EXPECT_EQ(s.text(17, 45, 49), " ON  ");  // control codes go into a redirect file
  EXPECT_EQ(s.text(13, 64, 67), "Lpt2");
  EXPECT_EQ(s.text(15, 35, 39), " ON  ");
  EXPECT_EQ(s.text(17, 20, 24), " ON  ");
  EXPECT_EQ(s.text(9, 20, 40), "User Defined Graphics");
  EXPECT_EQ(s.text(9, 44, 48), "+-+-+");
  EXPECT_EQ(s.text(10, 44, 48), "| | |");
  EXPECT_EQ(s.text(15, 44, 48), "#####");
  EXPECT_EQ(s.text(11, 64, 68), " ON  ");
  EXPECT_EQ(s.text(24, 22, 26), " ON  ") << s.dump();
  // The frame character straight after the text shows that the longer wording fits the status line
  // without overwriting its right edge.
  EXPECT_EQ(s.text(24, 43, 68), "User Defined Box Graphics\xBA");
  EXPECT_EQ(r.shots[1].text(17, 45, 49), " OFF ");
  EXPECT_EQ(r.shots[1].text(13, 64, 67), "Lpt1");
  ASSERT_EQ(file.size(), 316u);
  EXPECT_EQ(file[0x138], 1);  // redirect_codes_off back on
  EXPECT_EQ(file[0x137], 0);  // printer_port back to LPT1
  EXPECT_EQ(file[0x13A], 1);  // snow_check
  EXPECT_EQ(file[0x139], 1);  // single_sheet
  EXPECT_EQ(file[0x5D], 1);   // box_chars_mode
  // Stored the other way round from the screen: Header reads ON while its byte is 0. The control
  // codes byte at 0x138 is likewise 1 while the screen reads OFF.
  EXPECT_EQ(file[0x05], 0);   // header_off
}

TEST(SetMenu, StaysOpenAfterTheSettingsScreenButNotAfterTheColourScreen) {
  Session run;
  OpenSettings(run.script).key(pc::kKeyEsc).capture();
  // After the first Esc the Set menu is still open, so a single S is enough to reach the settings
  // screen again, and C there opens the colour screen.
  run.script.keys("S").keys("C").key(pc::kKeyEsc).key(pc::kKeyEsc).capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 2u);
  const Screen& open = r.shots[0];
  EXPECT_EQ(open.text(6, 55, 65), "[S]ettings ") << open.dump();
  EXPECT_EQ(open.text(8, 55, 65), "[Esc] Abort");
  EXPECT_EQ(open.attr[6][51], kHigh);  // the bar back on item 1
  // 0xBC and 0xC8 are lower right and lower left double-line corners. They end the frame on both
  // sides of a gap at columns 55 to 60, where the open menu joins the bar.
  EXPECT_EQ(open.ch[4][54], 0xBC) << open.dump();
  EXPECT_EQ(open.ch[4][61], 0xC8);
  const Screen& closed = r.shots[1];
  EXPECT_NE(closed.text(6, 55, 65), "[S]ettings ") << closed.dump();
  EXPECT_EQ(closed.text(0, 24, 28), "PATH:");
}

TEST(SetMenu, TheMouseChoosesItsItemAndItsRightFrameOpensHelp) {
  Session run;
  // The Esc leaves the settings screen but not the menu, so the second click meets an open Set
  // menu whose frame can be hit.
  run.script.keys("S").click(6, 58).capture().key(pc::kKeyEsc).click(7, 70).capture();
  run.script.key(pc::kKeyLeft).capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(r.shots[0].text(7, 3, 18), "DEFAULT SETTINGS") << r.shots[0].dump();
  EXPECT_EQ(r.shots[1].text(6, 60, 72), "[H]elp screen") << r.shots[1].dump();
  EXPECT_EQ(r.shots[2].text(6, 55, 65), "[S]ettings ");  // Left from Help is Set
}

TEST(SettingsScreen, LeftClickDoesNothingRightClickLeaves) {
  Session run;
  // Both clicks hit the same cell, inside the window but on none of the labels, so the button
  // alone accounts for the different outcome.
  OpenSettings(run.script).click(12, 10).capture().click(12, 10, 2).capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(7, 3, 18), "DEFAULT SETTINGS");
  EXPECT_NE(r.shots[1].text(7, 3, 18), "DEFAULT SETTINGS");
  EXPECT_EQ(r.shots[1].text(6, 55, 65), "[S]ettings ");
}

TEST(StartExitOptions, AnswersSetTitlePauseAndClearAtExit) {
  // {keys, pause_at_title, clear_screen_at_exit}
  struct Case {
    std::vector<uint16_t> keys;
    uint8_t pause, clear;
  };
  // Esc leaves a question at its starting value, here 1 and 0. The middle case is the one that
  // changes both bytes; the last gives the same bytes as the first, but by answering. Small and
  // capital letters are both tried.
  const Case cases[] = {
      {{pc::kKeyEsc, pc::kKeyEsc}, 1, 0},
      {{pc::key_of_char('n'), pc::key_of_char('y')}, 0, 1},
      {{pc::key_of_char('Y'), pc::key_of_char('N')}, 1, 0},
  };
  for (const Case& c : cases) {
    // Each case gets its own session, so answers stored by one case can't be taken for the
    // starting values of the next.
    Session run;
    run.script.alt('u');
    for (uint16_t k : c.keys) run.script.key(k);
    const std::vector<uint8_t> file = run.QuitAndRead().file;
    ASSERT_EQ(file.size(), 316u);
    EXPECT_EQ(file[0xD5], c.pause);
    EXPECT_EQ(file[0xD7], c.clear);
  }
  Session run;
  run.script.alt('u').capture().key(pc::kKeyEsc).capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(17, 9, 36), "Pause at Title screen? (Y/N)") << r.shots[0].dump();
  // The second question covers the first completely.
  EXPECT_EQ(r.shots[1].text(17, 9, 43), "Clear screen at program exit? (Y/N)");
  EXPECT_EQ(r.shots[1].attr[17][9], kHigh);
}

TEST(PrinterCodesEditor, ListsTheCodesAndShowsWhatWasTyped) {
  Session run;
  OpenSettings(run.script).keys("S").capture();
  // Each code is ended by Enter, and the third, blank entry ends the list, leaving 27 and 64.
  run.script.keys("I").capture().keys("27\r64\r\r").capture();
  run.script.keys("I12\r").key(pc::kKeyEsc).capture();
  // Three Escs for three levels: the codes editor, the settings screen and the Set menu.
  run.script.key(pc::kKeyEsc).key(pc::kKeyEsc).key(pc::kKeyEsc);
  const auto [r, file] = run.QuitAndRead();
  ASSERT_GE(r.shots.size(), 4u);
  const Screen& ed = r.shots[0];
  EXPECT_EQ(ed.text(8, 3, 52), "PRESS HIGHLIGHTED LETTER OF PRINTER CODE TO ADJUST") << ed.dump();
  // {row, label}: every line ends in " SET AS:" at column 46, its first letter highlighted.
  const std::pair<int, std::string> lines[] = {
      {10, "Initialize code  "},
      {11, "FormFeed  ( usually 12) "},
      {12, "Special  ( User's choice ) "},
      {13, "Pica (normal) "},
      {14, "Compress mode "},
      {15, "Nlq (near letter quality) "},
      {16, "End code "},
  };
  for (const auto& [row, label] : lines) {
    SCOPED_TRACE(label);
    EXPECT_EQ(ed.text(row, 3, 3 + int(label.size()) - 1), label);
    // The leader dots fill the space from the end of the label up to column 38, whatever its
    // length. Either of the two dot characters is accepted here; that they differ is checked after
    // the loop.
    for (int c = 3 + int(label.size()); c <= 38; ++c) {
      EXPECT_TRUE(ed.ch[row][c] == 0xF9 || ed.ch[row][c] == 0xFA) << c;
    }
    EXPECT_EQ(ed.text(row, 39, 46), " SET AS:");
    EXPECT_EQ(ed.attr[row][3], kHigh);
    EXPECT_EQ(ed.attr[row][4], kNormal);
  }
  EXPECT_NE(ed.ch[10][20], ed.ch[11][30]);     // the leaders alternate
  EXPECT_EQ(ed.text(11, 49, 56), " 12     ");  // the default form feed
  const Screen& prompt = r.shots[1];
  EXPECT_EQ(prompt.text(13, 5, 18), "Enter code # 1") << prompt.dump();
  EXPECT_EQ(prompt.text(13, 41, 68), "Initializing code:          ");
  EXPECT_EQ(prompt.text(16, 5, 38), "[Enter] on blank string when done.");
  EXPECT_EQ(prompt.text(17, 5, 49), "Enter 255 as 1st code to Deselect code to prn");
  // Each code takes four columns, a blank in front included, so " 27 " is followed by " 64 ".
  EXPECT_EQ(r.shots[2].text(10, 49, 57), " 27  64  ");
  // Esc after 12: the 12 replaces the 27, the old 64 and its 255 follow.
  EXPECT_EQ(r.shots[3].text(10, 49, 57), " 12  64  ");
  ASSERT_EQ(file.size(), 316u);
  EXPECT_EQ(Values(file, 0x60), "12 64");
}

TEST(PrinterTable, InstallsTheChosenPrintersCodes) {
  // {key, init, pica, NLQ, compress, end}
  struct Case {
    const char* key;
    const char *init, *pica, *nlq, *compress, *end;
  };
  // Generic, key 1, has to empty the fields that printer 3 may have filled. In "18 27 73 0" the
  // final 0 is a real code, so a field can't be treated as ending at zero.
  const Case cases[] = {
      {"2", "27 64 27 7", "18 27 73 0", "27 73 2", "27 15", "27 64"},
      {"7", "27 55", "18 27 72", "27 71", "15", ""},
      {"1", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The z in the keys below must leave the table open, because the key of the case follows it
    // without another F4.
    Session run;
    // Another printer first, so that the choice is seen to replace its codes.
    run.script.key(pc::kKeyF4).keys("3").key(pc::kKeyF4).keys("z").keys(c.key);
    const std::vector<uint8_t> file = run.QuitAndRead().file;
    ASSERT_EQ(file.size(), 316u);
    EXPECT_EQ(Values(file, 0x60), c.init);
    EXPECT_EQ(Values(file, 0x8C), c.pica);
    // The file keeps compress (0x97) before NLQ (0xA2), while the cases list NLQ first, so match
    // these by offset and not by position.
    EXPECT_EQ(Values(file, 0xA2), c.nlq);
    EXPECT_EQ(Values(file, 0x97), c.compress);
    EXPECT_EQ(Values(file, 0xAD), c.end);
    EXPECT_EQ(Values(file, 0x6B), "12");  // form feed untouched
  }
  Session run;
  run.script.key(pc::kKeyF4).capture().key(pc::kKeyEsc).capture();
  const Result r = run.Go();
  ASSERT_EQ(r.shots.size(), 2u);
  const Screen& t = r.shots[0];
  EXPECT_EQ(t.text(2, 2, 53), "Choose number of printer to install.  [Esc] to Exit.") << t.dump();
  EXPECT_EQ(t.text(4, 2, 40),
            " 1. Generic \xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF Default setting");
  // This line continues the entry above and has no number, so rows and numbers drift apart: entry
  // 1 is on row 4, but entry 7 is on row 11 and not 10.
  EXPECT_EQ(t.text(10, 2, 18), "    LQ- 2500,2550");
  EXPECT_EQ(t.text(11, 2, 24), " 7. IBM Graphic printer");
  EXPECT_EQ(t.text(22, 2, 25), " I. Citizen MSP 20/40/50");
  EXPECT_EQ(t.ch[0][0], 0xC9);
  EXPECT_EQ(r.shots[1].text(0, 24, 28), "PATH:");  // the file screen is back
}

TEST(ColourScreen, PicksAnAttributeAndTheFileScreenIsRedrawnInIt) {
  Session run;
  // One step right and one down go from row 1, column 60 to row 2, column 61, which is attribute 1
  // * 16 + 1 = 0x11. Its capture comes before Enter, to tell pointing at a colour from storing it.
  run.script.alt('c').capture().key(pc::kKeyRight).key(pc::kKeyDown).capture();
  run.script.key(pc::kKeyEnter).capture().key(pc::kKeyEsc).capture();
  const auto [r, file] = run.QuitAndRead();
  ASSERT_GE(r.shots.size(), 4u);
  const Screen& g = r.shots[0];
  for (int row = 1; row <= 16; ++row) {
    for (int col = 60; col <= 75; ++col) {
      // The picking cursor covers this cell with its own character, so it shows no star; it is
      // checked after the loops.
      if (row == 1 && col == 60) continue;
      ASSERT_EQ(g.ch[row][col], '*') << row << "," << col;
      // The row gives the high half of the attribute, the background, and the column the low half,
      // the foreground. Row 4, column 61 is 3 * 16 + 1 = 0x31, the default highlight.
      ASSERT_EQ(g.attr[row][col], (row - 1) * 16 + (col - 60)) << row << "," << col;
    }
  }
  EXPECT_EQ(g.ch[1][60], 0x08);  // the picking cursor starts on attribute 0
  EXPECT_EQ(g.text(1, 1, 34), "Pick one of these to change colors") << g.dump();
  EXPECT_EQ(g.text(4, 1, 51), "[N]ormal text  [H]ilight  [M]ark  [T]oday  [C]ursor");
  // These are the columns of the bracketed key letters on row 4; an arrow two rows up points down
  // at each.
  for (int col : {2, 17, 28, 36, 45}) {
    EXPECT_EQ(g.ch[2][col], 0x1F) << col;
    EXPECT_EQ(g.attr[4][col], kHigh) << col;
  }
  EXPECT_EQ(g.text(7, 1, 17), "in NORMAL   text.");
  EXPECT_EQ(g.text(2, 50, 57), "NORMAL  ");
  EXPECT_EQ(g.text(10, 1, 39), "then press [Enter].     [Esc] to leave.");
  EXPECT_EQ(g.text(1, 50, 57), " Color: ");
  EXPECT_EQ(g.attr[1][50], 0x00);
  const char* const roles[] = {"NORMAL  ", "HIGHLITE", "MARK    ", "TODAY   ", "CURSOR  "};
  const uint8_t role_attrs[] = {kNormal, kHigh, kBar, 0x09, kCursor};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.text(18 + i, 60, 67), roles[i]);
    EXPECT_EQ(g.attr[18 + i][60], role_attrs[i]);
  }
  // Two arrows mark the cursor's place from outside the grid, one above its column and one left of
  // its row. They move with it, and the old ones must be blanked.
  EXPECT_EQ(g.ch[0][60], 0x1F);
  EXPECT_EQ(g.ch[1][59], 0x10);

  const Screen& moved = r.shots[1];
  EXPECT_EQ(moved.attr[1][50], 0x11);  // the attribute under the cursor, no role changed
  EXPECT_EQ(moved.attr[18][60], kNormal);
  EXPECT_EQ(moved.ch[2][61], 0x08);
  EXPECT_EQ(moved.ch[1][60], '*');
  EXPECT_EQ(moved.ch[0][61], 0x1F);
  EXPECT_EQ(moved.ch[0][60], ' ');
  EXPECT_EQ(moved.ch[2][59], 0x10);
  EXPECT_EQ(moved.ch[1][59], ' ');

  const Screen& stored = r.shots[2];
  // No role key was typed, so Enter stores into the role the screen starts with, NORMAL.
  EXPECT_EQ(stored.attr[18][60], 0x11);
  EXPECT_EQ(stored.attr[6][1], 0x11);  // the sample text in the new colour

  const Screen& back = r.shots[3];
  EXPECT_EQ(back.text(0, 24, 28), "PATH:") << back.dump();
  EXPECT_EQ(back.attr[0][0], 0x11);  // the frame in the new normal colour
  EXPECT_EQ(back.attr[1][38], 0x11);
  ASSERT_EQ(file.size(), 316u);
  EXPECT_EQ(file[0x00], 0x11);
}

TEST(ColourScreen, KeepsTheLastRoleAndABlinkingCursorTurnsTheFlashOn) {
  Session run;
  // T is chosen without storing a colour, so the second visit shows whether the role itself was
  // remembered. The c then switches to the cursor colour.
  run.script.alt('c').keys("t").key(pc::kKeyEsc).alt('c').capture().keys("c");
  // Eight rows down and one column right give 8 * 16 + 1 = 0x81. Bit 7 is the blink bit in text
  // mode, so this is the first blinking row of the grid.
  for (int i = 0; i < 8; ++i) run.script.key(pc::kKeyDown);
  run.script.key(pc::kKeyRight).key(pc::kKeyEnter).key(pc::kKeyEsc).capture();
  const auto [r, file] = run.QuitAndRead();
  ASSERT_GE(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(7, 4, 11), "TODAY   ") << r.shots[0].dump();
  EXPECT_EQ(r.shots[0].ch[1][60], 0x08);  // the cursor starts at the top left again
  EXPECT_EQ(r.shots[1].ch[24][70], 0x0F);
  EXPECT_EQ(r.shots[1].attr[24][70], 0x81) << r.shots[1].dump();  // drawn as on
  ASSERT_EQ(file.size(), 316u);
  EXPECT_EQ(file[0x03], 0x81);
}

TEST(EditBoxChars, ReplacesTheAnsweredSlotsOnly) {
  Session run;
  // The settings still show the IBM graphics here; the editor changes the user defined set, which
  // comes into view once B is typed.
  OpenSettings(run.script).keys("E").capture();
  run.script.keys("\r\r\r\r=\r\r\r\r\r\r\r\r");  // '=' for the crossing, slot 5
  run.script.keys("E\r\r").key(pc::kKeyEsc);     // an Esc at the third prompt keeps the rest
  // The star goes into slot 1 and the Esc at the next prompt must not undo it. B then switches the
  // sample box to the user defined characters.
  run.script.keys("E*\r").key(pc::kKeyEsc).keys("B").capture();
  run.script.key(pc::kKeyEsc).key(pc::kKeyEsc);
  const auto [r, file] = run.QuitAndRead();
  ASSERT_GE(r.shots.size(), 2u);
  const Screen& ed = r.shots[0];
  EXPECT_EQ(ed.text(13, 7, 26), "Change IBM Character") << ed.dump();
  EXPECT_EQ(ed.text(15, 24, 26), "to:");
  // Row 13 shows the IBM character of the slot, here the upper left corner, and row 15 the user's
  // present character for it.
  EXPECT_EQ(ed.ch[13][30], 0xDA);
  EXPECT_EQ(ed.ch[15][30], '+');
  EXPECT_EQ(r.shots[1].text(11, 44, 48), "+-=-+") << r.shots[1].dump();
  EXPECT_EQ(r.shots[1].text(9, 44, 48), "*-+-+");
  ASSERT_EQ(file.size(), 316u);
  // Twelve slots, 0x51 to 0x5C; the end 0x5D is excluded and holds the box mode. The star in slot
  // 1 and '=' in slot 5 are the changes, and the '=' also shows that the two later, cut-short
  // edits left it alone.
  EXPECT_EQ(std::string(file.begin() + 0x51, file.begin() + 0x5D), "*+++=|-++++#");
}

}  // namespace
