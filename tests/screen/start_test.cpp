// Start-up and exit: the title screen, the Quit menu by key and by mouse, and
// the walk along the menu bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "state/settings_record.h"

namespace {

using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::TempDir;

namespace fs = std::filesystem;

int count_cells(const Screen& s, uint8_t ch, int attr = -1) {
  int n = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      if (s.ch[r][c] == ch && (attr < 0 || s.attr[r][c] == attr)) ++n;
    }
  }
  return n;
}

// A settings file of the defaults without the title pause, one byte changed.
void write_settings(const TempDir& dir, int offset = -1, uint8_t value = 0) {
  const std::string path = scenario::write_quiet_settings(dir.path());
  if (offset < 0) return;
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f.put(char(value));
}

bool shows_quit_menu(const Screen& s) {
  return s.text(5, 57, 73) == "  Quit Quillmate?" && s.text(7, 57, 68) == "       [Y]es" &&
         s.text(9, 57, 67) == "       [N]o";
}

TEST(TitleScreen, DrawnAndWaitingForAKey) {
  TempDir dir;  // no settings file: defaults, so the title waits
  const Result r = Script(dir.path()).run();
  ASSERT_FALSE(r.crashed);
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  const Screen& s = r.last;
  const SettingsRecord& d = kDefaultSettings;
  EXPECT_EQ(s.text(21, 49, 52), "(tm)") << s.dump();
  EXPECT_EQ(s.text(2, 59, 62), "V6.0");
  EXPECT_EQ(s.text(22, 56, 66), "Press a key");
  EXPECT_EQ(s.attr[22][56], d.color_cursor);
  for (int row : {1, 12, 20}) {
    EXPECT_EQ(s.ch[row][2], 0xDC) << row;
    EXPECT_EQ(s.attr[row][5], d.color_highlight) << row;
  }
  EXPECT_EQ(s.ch[12][68], 0xDC);
  // The version box: an inverted strip, then a framed box in the normal colour.
  EXPECT_EQ(s.attr[0][56], 0x70);
  EXPECT_EQ(s.ch[1][57], 0xC9);
  EXPECT_EQ(s.ch[6][79], 0xBC);
  EXPECT_EQ(s.ch[21][3], 0xC9);
  EXPECT_EQ(s.ch[24][46], 0xBC);
  // Three passes of the letters: light shade, right half blocks, dark shade on top.
  EXPECT_GT(count_cells(s, 0xB2, d.color_highlight), 150);
  EXPECT_GT(count_cells(s, 0xDE, d.color_normal), 10);
  EXPECT_GT(count_cells(s, 0xB0, d.color_normal), 10);
  // The missing settings file sounded the error tone.
  ASSERT_GE(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[0].divisor, 3376);
  EXPECT_EQ(r.notes[1].divisor, 6753);
  EXPECT_EQ(r.notes[0].hundredths, 10);
}

TEST(TitleScreen, MonochromeHasNoLightShadePass) {
  TempDir dir;
  const Result r = Script(dir.path()).mono().run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  EXPECT_EQ(r.last.text(22, 56, 66), "Press a key");
  EXPECT_EQ(count_cells(r.last, 0xB0), 0);
  EXPECT_GT(count_cells(r.last, 0xB2), 150);
}

TEST(TitleScreen, KeyOrClickOrNoPauseLeadsToTheFileScreen) {
  TempDir a, b, c;
  write_settings(c, 0xD5, 2);  // title without waiting
  const Result by_key = Script(a.path()).key(pc::kKeySpace).run();
  const Result by_click = Script(b.path()).click(12, 30).run();
  const Result no_wait = Script(c.path()).run();
  for (const Result* r : {&by_key, &by_click, &no_wait}) {
    ASSERT_TRUE(r->ran_dry) << r->last.dump();
    EXPECT_NE(r->last.text(21, 49, 52), "(tm)") << r->last.dump();
    EXPECT_EQ(r->last.ch[0][0], 0xC9) << r->last.dump();
    EXPECT_EQ(r->last.ch[1][0], 0xBA);
  }
}

// Without the wait the title screen still reaches the terminal: once, at a
// pause of no length, before the file list is drawn over it.
TEST(TitleScreen, WithoutWaitingShownOnceAsASplash) {
  TempDir dir;
  write_settings(dir, 0xD5, 2);
  pc::headless::Event at_pause{};  // the screen at the program's first pause or poll
  at_pause.kind = pc::headless::Event::kCapture;
  at_pause.eager = true;
  const Result r = Script(dir.path()).event(at_pause).capture().run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(21, 49, 52), "(tm)") << r.shots[0].dump();
  EXPECT_EQ(r.shots[0].text(2, 59, 62), "V6.0");
  EXPECT_NE(r.shots[1].text(21, 49, 52), "(tm)") << r.shots[1].dump();
  EXPECT_EQ(r.shots[1].ch[0][0], 0xC9);
}

TEST(QuitMenu, DrawnUnderItsTitle) {
  TempDir dir;
  write_settings(dir);
  const Result r = Script(dir.path()).key(pc::kKeyEsc).run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  const Screen& s = r.last;
  const SettingsRecord& d = kDefaultSettings;
  EXPECT_TRUE(shows_quit_menu(s)) << s.dump();
  EXPECT_EQ(s.ch[4][68], 0xBC);
  EXPECT_EQ(s.text(4, 69, 78), std::string(10, ' '));
  EXPECT_EQ(s.ch[4][79], 0xBA);
  EXPECT_EQ(s.ch[11][56], 0xC8);
  EXPECT_EQ(s.attr[11][56], d.color_normal);
  EXPECT_EQ(s.attr[7][57], d.color_highlight);  // the bar starts on Yes
  EXPECT_EQ(s.attr[7][78], d.color_highlight);
  EXPECT_EQ(s.attr[9][60], d.color_mark);
}

TEST(QuitMenu, Keys) {
  using pc::kKeyDown;
  using pc::kKeyEnter;
  using pc::kKeyEsc;
  using pc::kKeyUp;
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // after the Esc that opens the menu
    bool quits;
  };
  const Case cases[] = {
      {"Y", {pc::key_of_char('Y')}, true},
      {"y", {pc::key_of_char('y')}, true},
      {"Enter on Yes", {kKeyEnter}, true},
      {"Down Down wraps to Yes", {kKeyDown, kKeyDown, kKeyEnter}, true},
      {"Up wraps to No", {kKeyUp, kKeyEnter}, false},
      {"N", {pc::key_of_char('n')}, false},
      {"Esc", {kKeyEsc}, false},
      {"other keys are ignored", {pc::key_of_char('q'), pc::kKeyTab}, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_settings(dir);
    Script s(dir.path());
    s.key(kKeyEsc);
    for (uint16_t k : c.keys) s.key(k);
    const Result r = s.run();
    ASSERT_FALSE(r.crashed) << c.what;
    EXPECT_EQ(r.quit, c.quits) << c.what << "\n" << r.last.dump();
    if (!c.quits) {
      // Ignored keys leave the menu open; an answer closes it.
      const bool still_open = std::string(c.what) == "other keys are ignored";
      EXPECT_EQ(shows_quit_menu(r.last), still_open) << c.what << "\n" << r.last.dump();
    }
  }
}

TEST(QuitMenu, YesWritesTheSettingsAndLeavesAClearScreen) {
  for (uint8_t clear_at_exit : {0, 1}) {
    TempDir dir;
    write_settings(dir, 0xD7, clear_at_exit);
    const std::string file = dir.path() + "/quil6.dat";
    fs::resize_file(file, 250);  // a short file is rewritten whole
    const Result r = Script(dir.path()).key(pc::kKeyEsc).key(pc::key_of_char('Y')).run();
    ASSERT_TRUE(r.quit) << r.last.dump();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(fs::file_size(file), 316u);
    EXPECT_EQ(count_cells(r.last, ' ', 0x07), 2000) << r.last.dump();
    EXPECT_TRUE(r.last.cursor_visible);
    EXPECT_EQ(r.last.cursor_row, clear_at_exit ? 0 : 3);
    EXPECT_EQ(r.last.cursor_col, clear_at_exit ? 0 : 7);
  }
}

TEST(QuitMenu, Mouse) {
  struct Case {
    const char* what;
    int row, col;
    uint8_t buttons;
    bool quits;
    bool reversed = false;
  };
  // The pointer is confined to rows 7 to 9 of the menu.
  const Case cases[] = {
      {"left on Yes", 7, 62, 1, true},
      {"left on No", 9, 62, 1, false},
      {"left between the answers", 8, 62, 1, false},
      {"right on Yes", 7, 62, 2, false},
      {"reversed: right on Yes", 7, 62, 2, true, true},
      {"reversed: left on Yes", 7, 62, 1, false, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_settings(dir, 0xBE, c.reversed ? 1 : 0);
    const Result r = Script(dir.path()).key(pc::kKeyEsc).click(c.row, c.col, c.buttons).run();
    ASSERT_FALSE(r.crashed) << c.what;
    EXPECT_EQ(r.quit, c.quits) << c.what << "\n" << r.last.dump();
    if (!c.quits) {
      EXPECT_FALSE(shows_quit_menu(r.last)) << c.what << "\n" << r.last.dump();
    }
  }
}

TEST(QuitMenu, SettingsPathMessageWhenTheFileCannotBeWritten) {
  // No settings can be read there either: the error tone sounds (its pauses take
  // input events, so harmless pointer moves go first) and the title waits.
  TempDir dir;
  const Result r = Script(dir.path())
                       .env("QUILDATA=C:\\NO\\SUCH")
                       .move(12, 40)
                       .move(12, 41)
                       .move(12, 42)
                       .key(pc::kKeySpace)
                       .key(pc::kKeyEsc)
                       .key(pc::key_of_char('Y'))
                       .capture()
                       .key(pc::kKeySpace)
                       .run();
  ASSERT_TRUE(r.quit) << r.last.dump();
  ASSERT_EQ(r.shots.size(), 1u);
  const Screen& s = r.shots[0];
  EXPECT_EQ(s.text(8, 9, 62), "Your SET QUILDATA=  statement is not set up correctly!") << s.dump();
  EXPECT_EQ(s.text(13, 9, 52), "Quillmate could not find the following path.");
  const std::string path = std::filesystem::canonical(dir.path()).string() + "/NO/SUCH/quil6.dat";
  EXPECT_EQ(s.text(14, 9, 8 + int(path.size())), path);
  EXPECT_EQ(s.text(17, 9, 20), "Press a key.");
}

// The mouse scroll-speed prompt (Ctrl-S) as the model of every number prompt:
// the value typed, then the speed the settings file holds after quitting.
TEST(LineEntry, ScrollSpeedPrompt) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // after Ctrl-S
    int right_click_at = -1;     // index in keys before which the right button is clicked
    uint8_t speed;
  };
  const uint16_t enter = pc::kKeyEnter, bs = pc::kKeyBackspace, left = pc::kKeyLeft;
  auto k = [](char c) { return pc::key_of_char(c); };
  const Case cases[] = {
      {"a number", {k('4'), k('2'), enter}, -1, 42},
      {"a fourth digit is ignored", {k('1'), k('2'), k('3'), k('4'), enter}, -1, 100},
      {"above 100 becomes 100", {k('5'), k('0'), k('0'), enter}, -1, 100},
      {"zero is a number", {k('0'), enter}, -1, 0},
      {"Backspace and Left arrow take back",
       {k('9'), bs, k('7'), k('5'), left, k('3'), enter},
       -1,
       73},
      {"Backspace on an empty line does nothing", {bs, k('6'), enter}, -1, 6},
      {"an empty answer changes nothing", {enter}, -1, 80},
      {"Esc cancels", {k('1'), pc::kKeyEsc}, -1, 80},
      {"not a number", {k('4'), k('x'), enter}, -1, 80},
      {"the right button cancels", {k('1'), k('2')}, 1, 80},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_settings(dir);
    Script s(dir.path());
    s.ctrl('S');
    for (size_t i = 0; i < c.keys.size(); ++i) {
      if (int(i) == c.right_click_at) s.click(12, 40, 2);
      s.key(c.keys[i]);
    }
    // The error tone's pauses take input events: pointer moves stand in for them.
    s.move(20, 40).move(20, 41).key(pc::kKeyEsc).key(k('Y'));
    const Result r = s.run();
    ASSERT_TRUE(r.quit) << c.what << "\n" << r.last.dump();
    std::ifstream f(dir.path() + "/quil6.dat", std::ios::binary);
    f.seekg(0xC0);
    EXPECT_EQ(f.get(), c.speed) << c.what;
  }
}

// Keys typed faster than the editor echoes them all arrive.
TEST(LineEntry, TypeAheadIsKept) {
  TempDir dir;
  write_settings(dir);
  const Result r = Script(dir.path())
                       .ctrl('S')
                       .eager_key(pc::key_of_char('3'))
                       .eager_key(pc::key_of_char('7'))
                       .eager_key(pc::kKeyEnter)
                       .key(pc::kKeyEsc)
                       .key(pc::key_of_char('Y'))
                       .run();
  ASSERT_TRUE(r.quit) << r.last.dump();
  std::ifstream f(dir.path() + "/quil6.dat", std::ios::binary);
  f.seekg(0xC0);
  EXPECT_EQ(f.get(), 37);
}

// Right from Quit reaches View; all the way round the bar (through the gap
// between File and X Drive) comes back to Quit, in either direction.
TEST(MenuBar, WalkAlongTheBar) {
  TempDir a, b;
  write_settings(a);
  write_settings(b);
  Script right(a.path());
  right.key(pc::kKeyEsc).key(pc::kKeyRight).capture();
  for (int i = 1; i < 8; ++i) right.key(pc::kKeyRight);
  const Result r = right.run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(r.shots[0].text(6, 17, 27), "[V]iew file") << r.shots[0].dump();
  EXPECT_TRUE(shows_quit_menu(r.last)) << r.last.dump();

  Script left(b.path());
  left.key(pc::kKeyEsc);
  for (int i = 0; i < 8; ++i) left.key(pc::kKeyLeft);
  const Result l = left.run();
  ASSERT_TRUE(l.ran_dry) << l.last.dump();
  EXPECT_TRUE(shows_quit_menu(l.last)) << l.last.dump();
}

// Clicks on the Quit menu's frame columns walk to its neighbours.
TEST(MenuBar, QuitFrameClicksWalk) {
  TempDir dir;
  write_settings(dir);
  const Result r = Script(dir.path()).key(pc::kKeyEsc).click(8, 79).run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  EXPECT_EQ(r.last.text(6, 17, 27), "[V]iew file") << r.last.dump();
}

}  // namespace
