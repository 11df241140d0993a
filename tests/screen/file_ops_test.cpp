// The file commands on a real directory tree: copy, move and delete of the
// marked files, the change of drive and directory, make directory, rename and
// delete under the cursor. Every result is checked on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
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
using scenario::Tree;

namespace fs = std::filesystem;

constexpr uint16_t kErrorNote1 = 3376, kErrorNote2 = 6753;  // the error beep
constexpr uint16_t kDoneNote1 = 2530, kDoneNote2 = 5071;    // the notice beep
constexpr uint8_t kMarkGlyph = 0x11, kMarkTodayGlyph = 0x1B, kDeletedGlyph = 0xB1;

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The cursor moves down the first slot column: entry k of the page is k Downs away.
Script& down(Script& s, int times) {
  for (int i = 0; i < times; ++i) s.key(pc::kKeyDown);
  return s;
}

// Marks the entries of the first slot column at the given indexes (ascending).
Script& mark(Script& s, std::vector<int> indexes) {
  int at = 0;
  for (int k : indexes) {
    down(s, k - at).key(pc::kKeySpace);
    at = k;
  }
  return s;
}

// The File menu's copy or move to a typed destination.
Script& file_op(Script& s, char op, const std::string& dest) {
  return s.keys("f").keys(std::string(1, op)).keys(dest).key(pc::kKeyEnter);
}

bool marked(const Screen& s, int row) {
  return s.ch[row][13] == kMarkGlyph || s.ch[row][13] == kMarkTodayGlyph;
}

// The directory shown on the path line, from the drive letter at column 29.
std::string path_line(const Screen& s) {
  std::string p;
  for (int c = 29; c < 80; ++c) {
    const uint8_t ch = s.ch[0][c];
    if (ch == 0xCD || ch == 0xCB || ch == ' ') break;
    p += char(ch);
  }
  return p;
}

int count_error_beeps(const Result& r) {
  int n = 0;
  for (size_t i = 0; i + 1 < r.notes.size(); ++i) {
    if (r.notes[i].divisor == kErrorNote1 && r.notes[i + 1].divisor == kErrorNote2) ++n;
  }
  return n;
}

void set_mtime(const std::string& path, int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

int64_t mtime_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim.tv_sec;
}

// --- Copy, move and delete of the marked files ---------------------------------

// Entries of the first column: SUB (0), A.TXT (1), B.TXT (2), C.TXT (3).
struct MarkedTree : Tree {
  MarkedTree() {
    root.mkdir("SUB");
    root.file("A.TXT", "alpha\n");
    root.file("B.TXT", "bravo\n");
    root.file("C.TXT", "charlie\n");
  }
};

TEST(CopyMarked, CopiesOnlyTheMarkedFilesAndUnmarksThem) {
  MarkedTree t;
  constexpr int64_t kStamp = 1000000000;  // 2001-09-09, an even number of seconds
  set_mtime(t.at("A.TXT"), kStamp);
  Script s = t.script();
  mark(s, {1, 3});
  file_op(s, 'c', "sub");  // no backslash: the directory SUB in the root
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  EXPECT_EQ(slurp(t.at("SUB/A.TXT")), "alpha\n");
  EXPECT_EQ(slurp(t.at("SUB/C.TXT")), "charlie\n");
  EXPECT_FALSE(exists(t.at("SUB/B.TXT")));
  EXPECT_EQ(slurp(t.at("A.TXT")), "alpha\n");
  EXPECT_EQ(slurp(t.at("C.TXT")), "charlie\n");
  // The copy carries the source's date and time.
  EXPECT_EQ(mtime_of(t.at("SUB/A.TXT")), kStamp);
  // A copy leaves the page as it was, the copied files unmarked.
  EXPECT_FALSE(marked(r.last, 6)) << r.last.dump();
  EXPECT_FALSE(marked(r.last, 8));
  EXPECT_EQ(r.last.text(6, 1, 5), "A.TXT");
}

TEST(CopyMarked, NewDateSettingGivesTheCopyTheTimeOfCopying) {
  MarkedTree t;
  std::fstream f(t.cfg.path() + "/quil6.dat", std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offsetof(SettingsRecord, copy_new_date));
  f.put(1);
  f.close();
  set_mtime(t.at("A.TXT"), 1000000000);
  Script s = t.script();
  mark(s, {1});
  file_op(s, 'c', "SUB");
  // The file system's clock, which stamps the copy, not the process's.
  const std::string marker = t.cfg.path() + "/before";
  std::ofstream(marker).put('x');
  const int64_t before = mtime_of(marker);
  ASSERT_TRUE(s.run().ran_dry);
  EXPECT_GE(mtime_of(t.at("SUB/A.TXT")), before - 2);
}

TEST(CopyMarked, KeepsThePermissionBitsOfTheSource) {
  for (mode_t mode : {mode_t(0444), mode_t(0750)}) {
    MarkedTree t;
    chmod(t.at("A.TXT").c_str(), mode);
    Script s = t.script();
    mark(s, {1});
    file_op(s, 'c', "SUB");
    ASSERT_TRUE(s.run().ran_dry);
    struct stat st {};
    ASSERT_EQ(stat(t.at("SUB/A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(slurp(t.at("SUB/A.TXT")), "alpha\n");
  }
}

// Once a copy or a move is over, nothing of the program holds its destination
// open: a stick that was the destination can be unmounted.
TEST(CopyMarked, HoldsNothingOfTheDestinationAfterwards) {
  for (char op : {'c', 'm'}) {
    MarkedTree t;
    const std::string sub = fs::canonical(t.at("SUB")).string();
    Script s = t.script();
    mark(s, {1});
    file_op(s, op, "SUB").action([sub] {
      for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string to = fs::read_symlink(e.path(), ec).string();
        if (!ec && to.rfind(sub, 0) == 0) scenario::fail("still open: " + to);
      }
    });
    const Result r = s.run();
    EXPECT_EQ(r.failure, "") << op;
    ASSERT_TRUE(r.ran_dry) << op;
    EXPECT_EQ(slurp(t.at("SUB/A.TXT")), "alpha\n") << op;
  }
}

TEST(MoveMarked, MovesTheMarkedFilesAndRereadsTheDirectory) {
  MarkedTree t;
  Script s = t.script();
  mark(s, {1, 3});
  file_op(s, 'm', "\\SUB\\");
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  EXPECT_EQ(slurp(t.at("SUB/A.TXT")), "alpha\n");
  EXPECT_EQ(slurp(t.at("SUB/C.TXT")), "charlie\n");
  EXPECT_FALSE(exists(t.at("A.TXT")));
  EXPECT_FALSE(exists(t.at("C.TXT")));
  EXPECT_TRUE(exists(t.at("B.TXT")));
  EXPECT_EQ(r.last.text(6, 1, 5), "B.TXT") << r.last.dump();
}

TEST(CopyMarked, EscAtTheDestinationPromptDoesNothing) {
  MarkedTree t;
  Script s = t.script();
  mark(s, {1});
  s.keys("fc").capture().keys("SUB").key(pc::kKeyEsc);
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry);
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(r.shots[0].text(15, 26, 47), "Enter path to copy to:") << r.shots[0].dump();
  EXPECT_FALSE(exists(t.at("SUB/A.TXT")));
  EXPECT_TRUE(marked(r.last, 6));
}

TEST(DeleteMarked, DeletesTheMarkedFilesAfterYes) {
  for (const char* answer : {"y", "n"}) {
    MarkedTree t;
    Script s = t.script();
    mark(s, {1, 3});
    s.keys("fd").capture().keys(answer);
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << answer;
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].text(3, 3, 39), "DELETE ALL OF THE MARK FILES !! (y/n)")
        << r.shots[0].dump();
    const bool yes = answer[0] == 'y';
    EXPECT_EQ(exists(t.at("A.TXT")), !yes) << answer;
    EXPECT_EQ(exists(t.at("C.TXT")), !yes) << answer;
    EXPECT_TRUE(exists(t.at("B.TXT"))) << answer;
  }
}

// SUB/A.TXT and SUB/C.TXT exist already; A.TXT and C.TXT are marked.
TEST(CopyMarked, OverwriteQuestion) {
  struct Case {
    const char* answer;   // to the question for A.TXT; C.TXT gets "y" when asked
    const char* a_after;  // SUB/A.TXT afterwards
    const char* c_after;
    bool a_marked;
  };
  const Case cases[] = {
      {"y", "alpha\n", "charlie\n", false},
      {"n", "old a", "charlie\n", true},
      {"\x1b", "old a", "old c", true},  // Esc ends the whole operation
  };
  for (const Case& c : cases) {
    MarkedTree t;
    t.root.file("SUB/A.TXT", "old a");
    t.root.file("SUB/C.TXT", "old c");
    Script s = t.script();
    mark(s, {1, 3});
    file_op(s, 'c', "SUB").capture();
    if (c.answer[0] == 0x1b) {
      s.key(pc::kKeyEsc);
    } else {
      s.keys(c.answer).keys("y");
    }
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.answer;
    ASSERT_GE(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].text(6, 9, 38), " File Exist!  Overwrite? (y/n)") << r.shots[0].dump();
    EXPECT_EQ(slurp(t.at("SUB/A.TXT")), c.a_after) << c.answer;
    EXPECT_EQ(slurp(t.at("SUB/C.TXT")), c.c_after) << c.answer;
    EXPECT_EQ(marked(r.last, 6), c.a_marked) << c.answer << r.last.dump();
  }
}

// The program starts in C:\Documents (8.3 alias DOCUME~1), which holds A.TXT;
// C:\LINK is a link to it. Whatever the spelling, the destination is the
// directory the files come from: nothing is copied, moved or truncated.
TEST(CopyMarked, RefusesTheSourceDirectoryHoweverItIsNamed) {
  const char* destinations[] = {
      "docume~1",                 // the current directory in lower case
      "C:\\DOCUME~1",             // with the current drive's letter
      "documents",                // the host's long name
      "DOCUME~1\\..\\Documents",  // through the parent
      "\\docume~1\\.",            // through the single dot
      "LINK",                     // through a link
  };
  for (const char* dest : destinations) {
    for (char op : {'c', 'm'}) {
      Tree t;
      t.root.file("Documents/A.TXT", "precious\n");
      fs::create_directory_symlink(t.at("Documents"), t.at("LINK"));
      Script s = t.script("Documents");
      mark(s, {2});  // after "." and ".."
      // A "y" to an overwrite question that must not come would lose the file.
      file_op(s, op, dest).keys("y");
      const Result r = s.run();
      ASSERT_TRUE(r.ran_dry) << dest << " " << op << r.last.dump();
      EXPECT_EQ(slurp(t.at("Documents/A.TXT")), "precious\n") << dest << " " << op;
      EXPECT_EQ(count_error_beeps(r), 1) << dest << " " << op;
    }
  }
}

// B.TXT is a link to A.TXT: once A.TXT has moved away, B.TXT names nothing.
TEST(MoveMarked, MissingSourceOffersTheNextFileOrQuit) {
  for (const char* answer : {"n", "q"}) {
    Tree t;
    t.root.mkdir("SUB");
    t.root.file("A.TXT", "alpha\n");
    t.root.file("C.TXT", "charlie\n");
    fs::create_symlink("A.TXT", t.at("B.TXT"));
    Script s = t.script();
    mark(s, {1, 2, 3});
    file_op(s, 'm', "SUB").capture().keys(answer);
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << answer;
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].text(2, 3, 39), "Can't find file! [N]ext file   [Q]uit")
        << r.shots[0].dump();
    EXPECT_EQ(slurp(t.at("SUB/A.TXT")), "alpha\n");
    EXPECT_FALSE(exists(t.at("SUB/B.TXT")));
    // N goes on with C.TXT; Q stops before it.
    const bool next = answer[0] == 'n';
    EXPECT_EQ(exists(t.at("SUB/C.TXT")), next) << answer;
    EXPECT_EQ(exists(t.at("C.TXT")), !next) << answer;
  }
}

TEST(CopyMarked, UnwritableDestinationStopsWithTheWriteError) {
  MarkedTree t;
  t.root.file("SUB/A.TXT", "old a");
  chmod(t.at("SUB/A.TXT").c_str(), 0444);
  Script s = t.script();
  mark(s, {1, 3});
  file_op(s, 'm', "SUB").capture().keys("y").capture().key(pc::kKeyEnter);
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[1].text(2, 3, 35), "WRITE PROTECT ON / Too many Files") << r.shots[1].dump();
  // The move stopped at the first file: both sources stay, nothing else changed.
  EXPECT_EQ(slurp(t.at("SUB/A.TXT")), "old a");
  EXPECT_TRUE(exists(t.at("A.TXT")));
  EXPECT_TRUE(exists(t.at("C.TXT")));
  EXPECT_FALSE(exists(t.at("SUB/C.TXT")));
}

// --- A full disk: D: is a tmpfs of 64 KiB ---------------------------------------

class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.ok()) GTEST_SKIP() << "SKIP: " << disk_.why();
    mount_dir_ = disk_.path();
    t_.root.file("BIG.BIN", std::string(256 * 1024, 'x'));
    t_.root.file("SMALL.TXT", "small\n");
  }
  Script script() {
    Script s = t_.script();
    s.drive('D', mount_dir_);
    return s;
  }
  std::string on_d(const std::string& name) const { return mount_dir_ + "/" + name; }

  Tree t_;
  scenario::PrivateMount disk_{64 * 1024};
  std::string mount_dir_;
};

// Entries: BIG.BIN (0), SMALL.TXT (1).
TEST_F(DiskFull, PartialCopyIsRemovedAndAMoveKeepsItsSource) {
  for (char op : {'c', 'm'}) {
    Script s = script();
    mark(s, {0, 1});
    file_op(s, op, "D:");  // the root of D:
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << op;
    // The file that did not fit is gone from D:, the one that did is there, and
    // the disk-full window waits for a key.
    EXPECT_FALSE(exists(on_d("BIG.BIN"))) << op;
    EXPECT_EQ(slurp(on_d("SMALL.TXT")), "small\n") << op;
    EXPECT_EQ(r.last.text(2, 4, 33), " DISK FULL! Save not complete.") << r.last.dump();
    EXPECT_EQ(fs::file_size(t_.at("BIG.BIN")), 256u * 1024) << op;
    EXPECT_EQ(exists(t_.at("SMALL.TXT")), op == 'c') << op;
    fs::remove(on_d("SMALL.TXT"));
  }
}

TEST_F(DiskFull, OverwriteThatCannotFitLeavesTheOldFile) {
  std::ofstream(on_d("BIG.BIN")) << "old";
  Script s = script();
  mark(s, {0});
  file_op(s, 'c', "D:\\").keys("y");
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry);
  EXPECT_EQ(slurp(on_d("BIG.BIN")), "old");
  EXPECT_TRUE(marked(r.last, 5)) << r.last.dump();
}

// --- The pull-downs by mouse ---------------------------------------------------

TEST(Pulldowns, LeftClickPicksTheItemOnItsRowRightClickLeaves) {
  struct Case {
    const char* menu;  // the key that opens it
    int row, col;
    uint8_t buttons;
    int text_row, text_col;
    const char* shown;  // at (text_row, text_col) when the program next waits
  };
  const Case cases[] = {
      {"f", 9, 40, 1, 15, 26, "Enter path to move files to:"},
      {"f", 11, 40, 1, 3, 3, "DELETE ALL OF THE MARK FILES !! (y/n)"},
      {"f", 12, 40, 1, 7, 31, "  [C]opy   mark files"},  // between two items: nothing
      {"f", 9, 40, 2, 9, 31, "             "},           // the menu is gone
      {"d", 6, 50, 1, 21, 1, "  Enter new path: "},      // the cursor is on a file
      {"d", 8, 50, 1, 6, 48, "             "},
  };
  for (const Case& c : cases) {
    MarkedTree t;
    Script s = t.script();
    mark(s, {1});
    s.keys(c.menu).click(c.row, c.col, c.buttons);
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.menu << c.row;
    const int width = int(strlen(c.shown));
    EXPECT_EQ(r.last.text(c.text_row, c.text_col, c.text_col + width - 1), c.shown)
        << c.menu << " " << c.row << r.last.dump();
  }
}

TEST(DriveMenu, MouseButtonsMoveTheBarAndChoose) {
  Tree t;
  TempDir d;
  Script s = t.script();
  s.drive('D', d.path()).keys("x");
  for (int i = 0; i < 3; ++i) s.click(6, 35);  // columns up to 37: Down
  s.click(6, 41);                              // 39-43: Up
  s.click(6, 35).click(6, 50);                 // 45-55: Enter
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry);
  EXPECT_EQ(path_line(r.last), "D:\\") << r.last.dump();

  // Opened by a click on its title, the menu waits for that button's release:
  // the pointer it puts on the Down button does not take the held button.
  Tree u;
  const Result held = u.script().press(3, 40).release(3, 40).capture().run();
  ASSERT_EQ(held.shots.size(), 1u);
  EXPECT_EQ(held.shots[0].text(7, 43, 44), "A:") << held.shots[0].dump();
  EXPECT_EQ(held.shots[0].attr[7][33], kDefaultSettings.color_highlight);

  // A button held between two of the buttons acts on nothing and waits for its
  // release, also at the fastest scroll speed, where a held button repeats with
  // no pause; the menu then goes on taking keys.
  Tree v;
  TempDir e;
  std::fstream f(v.cfg.path() + "/quil6.dat", std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offsetof(SettingsRecord, mouse_scroll_speed));
  f.put(100);
  f.close();
  const Result gap =
      v.script().drive('D', e.path()).keys("x").press(6, 38).release(6, 38).keys("d").run();
  ASSERT_TRUE(gap.ran_dry) << gap.last.dump();
  EXPECT_EQ(path_line(gap.last), "D:\\") << gap.last.dump();
}

// --- Drives and directories -----------------------------------------------------

TEST(DriveMenu, InvalidDriveKeepsTheDriveAndAValidOneIsEntered) {
  Tree t;
  Script s = t.script();
  s.keys("x").capture().keys("b").capture().keys("x").keys("e");
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(5, 33, 53), "Enter letter of Drive") << r.shots[0].dump();
  EXPECT_EQ(r.shots[0].text(7, 43, 44), "A:");
  EXPECT_EQ(r.shots[0].attr[7][33], kDefaultSettings.color_highlight);
  EXPECT_EQ(path_line(r.shots[1]), "C:\\") << r.shots[1].dump();
  EXPECT_EQ(path_line(r.last), "E:\\") << r.last.dump();
}

TEST(DriveMenu, UpFromTheFirstDriveShowsTheLastSeventeen) {
  Tree t;
  Script s = t.script();
  s.drive('Z', t.cfg.path());
  s.keys("x").key(pc::kKeyUp).capture().key(pc::kKeyDown).capture();
  const Result r = s.run();
  ASSERT_EQ(r.shots.size(), 2u);
  const Screen& up = r.shots[0];
  EXPECT_EQ(up.text(7, 43, 44), "J:") << up.dump();
  EXPECT_EQ(up.text(23, 43, 44), "Z:");
  EXPECT_EQ(up.attr[23][33], kDefaultSettings.color_highlight);
  // Past the last drive the list starts again from A:.
  EXPECT_EQ(r.shots[1].text(7, 43, 44), "A:") << r.shots[1].dump();
  EXPECT_EQ(r.shots[1].attr[7][33], kDefaultSettings.color_highlight);
}

// C:\DOCS\SUB\DEEP, C:\DOCS\SUB\NOTE.TXT and C:\A.TXT.
struct DirTree : Tree {
  DirTree() {
    root.mkdir("DOCS/SUB/DEEP");
    root.file("DOCS/SUB/NOTE.TXT", "note\n");
    root.file("A.TXT", "a\n");
  }
};

TEST(ChangeDirectory, ListedEntries) {
  struct Case {
    const char* start;
    int downs;  // to the entry entered
    const char* shown;
  };
  const Case cases[] = {
      {"", 0, "C:\\DOCS"},                    // a subdirectory
      {"DOCS", 1, "C:\\"},                    // two dots from the first level
      {"DOCS/SUB/DEEP", 1, "C:\\DOCS\\SUB"},  // two dots from the third level
      {"DOCS/SUB", 0, "C:\\"},                // the single dot
  };
  for (const Case& c : cases) {
    DirTree t;
    Script s = t.script(c.start);
    down(s, c.downs).key(pc::kKeyEnter).keys("d");  // Enter opens the Dir menu
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.start;
    EXPECT_EQ(path_line(r.last), c.shown) << c.start << r.last.dump();
  }
}

TEST(ChangeDirectory, TypedPathsCountFromTheRoot) {
  struct Case {
    const char* typed;
    const char* shown;
    bool beeps;
  };
  const Case cases[] = {
      {"DOCS", "C:\\DOCS", false},
      {"docs\\", "C:\\DOCS", false},
      {"\\DOCS\\SUB\\DEEP", "C:\\DOCS\\SUB\\DEEP", false},
      {"\\", "C:\\DOCS\\SUB", true},        // nothing is left once the backslash goes
      {"C:\\DOCS", "C:\\DOCS\\SUB", true},  // a drive letter cannot follow the backslash
      {"NOSUCH", "C:\\DOCS\\SUB", true},
  };
  for (const Case& c : cases) {
    DirTree t;
    Script s = t.script("DOCS/SUB");
    down(s, 3).keys("dd").capture().keys(c.typed).key(pc::kKeyEnter);  // on NOTE.TXT
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.typed;
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].text(21, 1, 18), "  Enter new path: ") << r.shots[0].dump();
    EXPECT_EQ(path_line(r.last), c.shown) << c.typed << r.last.dump();
    EXPECT_EQ(count_error_beeps(r), c.beeps ? 1 : 0) << c.typed;
  }
}

TEST(MakeDirectory, NewNameIsMadeAndAnExistingOneRefused) {
  DirTree t;
  Script s = t.script();
  s.key(pc::kKeyF5).keys("NEWDIR").key(pc::kKeyEnter);
  s.key(pc::kKeyF5).capture().keys("DOCS").key(pc::kKeyEnter).capture();
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(8, 9, 53), "Enter name of the new directory to reside in ")
      << r.shots[0].dump();
  EXPECT_EQ(r.shots[0].text(9, 9, 11), "C:\\");
  EXPECT_EQ(r.shots[1].text(12, 9, 41), " Can not make the directory: DOCS") << r.shots[1].dump();
  EXPECT_TRUE(fs::is_directory(t.at("NEWDIR")));
  EXPECT_TRUE(exists(t.at("DOCS/SUB/NOTE.TXT")));
}

// --- Rename and delete under the cursor ----------------------------------------

// Entries: EMPTY (0), FULL (1), A.TXT (2), B.TXT (3).
struct EntryTree : Tree {
  EntryTree() {
    root.mkdir("EMPTY");
    root.file("FULL/X.TXT", "x\n");
    root.file("A.TXT", "a\n");
    root.file("B.TXT", "b\n");
  }
};

TEST(RenameEntry, FilesAndDirectoriesTakeTheTypedName) {
  struct Case {
    int downs;
    const char* typed;
    const char* old_name;
    const char* new_name;  // nullptr: the rename is refused
    const char* shown;     // row 10 from column 2
  };
  const Case cases[] = {
      {2, "Z.TXT", "A.TXT", "Z.TXT", "A.TXT>"},
      {0, "NEWDIR", "EMPTY", "NEWDIR", "<DIR> EMPTY>"},
      {2, "B.TXT", "A.TXT", nullptr, "A.TXT>"},  // never over an existing name
      {2, "", "A.TXT", nullptr, "A.TXT>"},
      // A DOS name has no blanks around it: they are dropped.
      {2, "Z.TXT  ", "A.TXT", "Z.TXT", "A.TXT>"},
      {2, "  Z.TXT", "A.TXT", "Z.TXT", "A.TXT>"},
      {2, " B.TXT ", "A.TXT", nullptr, "A.TXT>"},
      {2, "   ", "A.TXT", nullptr, "A.TXT>"},
  };
  for (const Case& c : cases) {
    EntryTree t;
    Script s = t.script();
    down(s, c.downs).alt('r').capture().keys(c.typed).key(pc::kKeyEnter);
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.typed;
    ASSERT_EQ(r.shots.size(), 1u);
    const Screen& box = r.shots[0];
    EXPECT_EQ(box.text(9, 2, 9), " RENAME ") << box.dump();
    EXPECT_EQ(box.text(10, 2, 1 + int(strlen(c.shown))), c.shown) << box.dump();
    if (c.old_name[0] == 'E') {
      EXPECT_EQ(box.text(11, 2, 7), "<DIR> ");
    }
    if (c.new_name) {
      EXPECT_FALSE(exists(t.at(c.old_name))) << c.typed;
      EXPECT_TRUE(exists(t.at(c.new_name))) << c.typed;
      EXPECT_EQ(count_error_beeps(r), 0) << c.typed;
    } else {
      EXPECT_EQ(slurp(t.at("A.TXT")), "a\n") << c.typed;
      EXPECT_EQ(slurp(t.at("B.TXT")), "b\n") << c.typed;
      EXPECT_EQ(count_error_beeps(r), 1) << c.typed;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(t.root.path()), {}), 4) << c.typed;
  }
}

TEST(DeleteUnderCursor, FilesAndEmptyDirectoriesGoOthersStay) {
  struct Case {
    int downs;
    const char* answer;
    const char* name;
    bool gone;
  };
  const Case cases[] = {
      {2, "y", "A.TXT", true},
      {2, "n", "A.TXT", false},
      {0, "Y", "EMPTY", true},
      {1, "y", "FULL", false},  // not empty: refused
  };
  for (const Case& c : cases) {
    EntryTree t;
    Script s = t.script();
    down(s, c.downs).alt('d').capture().keys(c.answer);
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.name;
    ASSERT_EQ(r.shots.size(), 1u);
    const Screen& ask = r.shots[0];
    EXPECT_EQ(ask.text(1, 8, 29), " DELETE  FILE?  (y/n) ") << ask.dump();
    EXPECT_EQ(ask.text(1, 51, 50 + int(strlen(c.name))), c.name);
    EXPECT_EQ(ask.attr[1][1], 0x4E);
    EXPECT_EQ(exists(t.at(c.name)), !c.gone) << c.name;
    const int row = 5 + c.downs;
    // A deleted entry keeps its slot, marked by its glyph, until the next re-read.
    EXPECT_EQ(r.last.ch[row][13] == kDeletedGlyph, c.gone) << c.name << r.last.dump();
    EXPECT_EQ(r.last.text(row, 1, int(strlen(c.name))), c.name);
    const bool refused = !c.gone && c.answer[0] != 'n';
    if (refused) {
      // The key's error beep, then notice, error, notice, error.
      ASSERT_GE(r.notes.size(), 10u);
      const uint16_t tail[8] = {kDoneNote1, kDoneNote2, kErrorNote1, kErrorNote2,
                                kDoneNote1, kDoneNote2, kErrorNote1, kErrorNote2};
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.notes[r.notes.size() - 8 + i].divisor, tail[i]) << i;
      }
    }
  }
}

}  // namespace
