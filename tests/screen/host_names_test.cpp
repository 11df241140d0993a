// Host names and host disks under the 8.3 view: aliases that stay with their
// files, copies and moves that keep the host name, overwrites that never
// destroy the old file, free space of the right file system, a deep start
// directory and the host name on the information line. Results are checked
// on disk.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/video.h"

namespace {

using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::slurp;
using scenario::TempDir;
using scenario::Tree;

namespace fs = std::filesystem;

// The names in a host directory, sorted; hidden ones too.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

Script& down(Script& s, int times) {
  for (int i = 0; i < times; ++i) s.key(pc::kKeyDown);
  return s;
}

Script& file_op(Script& s, char op, const std::string& dest) {
  return s.keys("f").keys(std::string(1, op)).keys(dest).key(pc::kKeyEnter);
}

// Free space as the file list shows it in eight cells: the ten-thousands with
// leading zeros blank, then four digits.
std::string free_cells(uint64_t bytes) {
  char buf[16];
  const uint64_t high = bytes / 10000;
  if (high == 0) {
    std::snprintf(buf, sizeof buf, "    %04u", unsigned(bytes % 10000));
  } else {
    std::snprintf(buf, sizeof buf, "%4u%04u", unsigned(high), unsigned(bytes % 10000));
  }
  return buf;
}

// --- Aliases stay with their files -----------------------------------------------

// REPORT~1..3 are alpha, beta, gamma. Another program removes alpha once the
// list is drawn: its alias then finds nothing, and the others keep theirs, also
// after a re-read.
TEST(Aliases, RemovedNeighbourShiftsNothing) {
  Tree t;
  t.root.file("report_alpha.txt", "alpha\n");
  t.root.file("report_beta.txt", "bravo\n");
  t.root.file("report_gamma.txt", "gamma\n");
  const std::string alpha = t.at("report_alpha.txt");
  Script s = t.script();
  s.action([alpha] { unlink(alpha.c_str()); });
  s.keys("vv").capture();                                           // REPORT~1: nothing to view
  s.key(pc::kKeyDown).keys("vv").capture();                         // REPORT~2: beta
  s.key(pc::kKeyEsc).key(pc::kKeyUp).alt('d').keys("y").capture();  // REPORT~1: nothing
  s.ctrl('r').capture();
  s.alt('d').keys("y");  // the first entry now: beta
  const Result r = s.run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  ASSERT_EQ(r.shots.size(), 4u);
  EXPECT_EQ(r.shots[0].text(5, 1, 12), "REPORT~1.TXT") << r.shots[0].dump();
  EXPECT_EQ(r.shots[0].text(6, 1, 12), "REPORT~2.TXT");  // still the list, no viewer
  EXPECT_NE(r.shots[1].dump().find("bravo"), std::string::npos) << r.shots[1].dump();
  EXPECT_EQ(r.shots[2].ch[5][13], 0xFD) << r.shots[2].dump();  // not shown as deleted
  EXPECT_EQ(r.shots[3].text(5, 1, 12), "REPORT~2.TXT") << r.shots[3].dump();
  EXPECT_EQ(r.shots[3].text(6, 1, 12), "REPORT~3.TXT");
  EXPECT_EQ(names_in(t.root.path()), std::vector<std::string>{"report_gamma.txt"});
}

// --- Copies and moves keep the host name -----------------------------------------

TEST(HostNames, CopyAndMoveKeepNameAndCase) {
  const std::vector<std::string> files = {"a.txt", "a.b.c.txt", "my-report-2026.txt"};
  for (char op : {'c', 'm'}) {
    Tree t;
    t.root.mkdir("DEST");
    for (const std::string& f : files) t.root.file(f, "bytes of " + f);
    Script s = t.script();
    s.key(pc::kKeyTab);  // marks every file of the page
    file_op(s, op, "\\DEST");
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << op << r.last.dump();
    std::vector<std::string> expect = files;
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(names_in(t.at("DEST")), expect) << op;  // no 8.3 name, no temporary file
    for (const std::string& f : files) {
      EXPECT_EQ(slurp(t.at("DEST/" + f)), "bytes of " + f) << op << f;
      EXPECT_EQ(fs::exists(t.at(f)), op == 'c') << op << f;
    }
  }
}

// At home "My Report 2024.txt" and "My Report 2026.txt" are MY_REP~1.TXT and
// MY_REP~2.TXT; in DEST, "My Report 2025.txt" holds MY_REP~1.TXT. The copies are
// new files beside it, asked about only when DEST holds the same host name.
TEST(HostNames, SharedAliasIsNoOverwrite) {
  struct Case {
    char op;
    bool same_name_there;  // DEST also holds "My Report 2024.txt"
  };
  for (const Case c : {Case{'c', false}, Case{'m', false}, Case{'c', true}}) {
    Tree t;
    t.root.mkdir("DEST");
    t.root.file("My Report 2024.txt", "new 2024");
    t.root.file("My Report 2026.txt", "new 2026");
    t.root.file("DEST/My Report 2025.txt", "kept 2025");
    if (c.same_name_there) t.root.file("DEST/My Report 2024.txt", "old 2024");
    Script s = t.script();
    s.key(pc::kKeyTab);
    file_op(s, c.op, "\\DEST").capture().keys("y");
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.op << r.last.dump();
    const bool asked = r.shots[0].text(6, 9, 38) == " File Exist!  Overwrite? (y/n)";
    EXPECT_EQ(asked, c.same_name_there) << c.op << r.shots[0].dump();
    EXPECT_EQ(slurp(t.at("DEST/My Report 2025.txt")), "kept 2025") << c.op;
    EXPECT_EQ(slurp(t.at("DEST/My Report 2024.txt")), "new 2024") << c.op;
    EXPECT_EQ(slurp(t.at("DEST/My Report 2026.txt")), "new 2026") << c.op;
    EXPECT_EQ(names_in(t.at("DEST")).size(), 3u) << c.op;
    EXPECT_EQ(fs::exists(t.at("My Report 2024.txt")), c.op == 'c') << c.op;
  }
}

// Esc typed while a file is copied stops the operation before the next file.
TEST(HostNames, EscDuringAFileStopsBeforeTheNext) {
  Tree t;
  t.root.mkdir("DEST");
  const std::string big(3 * 1024 * 1024, 'b');
  t.root.file("a_big.bin", big);
  t.root.file("b.txt", "b");
  t.root.file("c.txt", "c");
  Script s = t.script();
  s.key(pc::kKeyTab);
  file_op(s, 'c', "\\DEST");
  // The third poll without an idle falls within the first file's blocks.
  s.key(pc::kKeyEsc).patience(3);
  const Result r = s.run();
  ASSERT_FALSE(r.crashed);
  EXPECT_EQ(names_in(t.at("DEST")), std::vector<std::string>{"a_big.bin"});
  EXPECT_EQ(slurp(t.at("DEST/a_big.bin")), big);
}

// A file over 8 MiB shows the share copied at the end of its progress line,
// while it is copied: the line as it stands after the first block.
TEST(HostNames, LargeFileShowsTheShareCopied) {
  Tree t;
  t.root.mkdir("DEST");
  t.root.file("BIG.BIN", std::string(9 * 1024 * 1024, 'b'));
  const std::string seen = t.at("seen");
  Script s = t.script();
  s.key(pc::kKeyTab);
  file_op(s, 'c', "\\DEST");
  s.action([seen] {
     std::string row;
     for (int c = 0; c < 80; ++c) row += char(pc::video_ram[(2 * 80 + c) * 2]);
     std::ofstream(seen) << row;
   }).patience(3);  // polls: before the file, after its line, after its first block
  const Result r = s.run();
  ASSERT_FALSE(r.crashed);
  const std::string expect = "Copying to: \\DEST\\BIG.BIN   2% ";
  EXPECT_EQ(slurp(seen).substr(3, expect.size()), expect);
}

// --- A small disk inside C: ------------------------------------------------------

// C:\SMALL is a tmpfs of 64 KiB, mounted in a mount namespace of the test's
// own: it goes with the test process however that ends.
class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    small_ = t_.root.mkdir("SMALL");
    disk_ = std::make_unique<scenario::PrivateMount>(64 * 1024, small_);
    if (!disk_->ok()) GTEST_SKIP() << "SKIP: " << disk_->why();
  }
  uint64_t free_bytes() const {
    struct statvfs v {};
    statvfs(small_.c_str(), &v);
    return uint64_t(v.f_bavail) * v.f_frsize;
  }
  // Fills the disk until `left` bytes or fewer are free.
  void fill_to(uint64_t left) {
    std::ofstream f(small_ + "/filler", std::ios::binary);
    const std::string block(1024, 'f');
    while (free_bytes() > left && f.write(block.data(), block.size())) f.flush();
  }

  Tree t_;
  std::string small_;
  std::unique_ptr<scenario::PrivateMount> disk_;
};

TEST_F(SmallDisk, FreeSpaceIsThatOfTheDirectorysFileSystem) {
  t_.root.file("SMALL/A.TXT", std::string(10000, 'a'));
  const Result r = t_.script("SMALL").run();
  ASSERT_TRUE(r.ran_dry) << r.last.dump();
  EXPECT_EQ(r.last.text(1, 69, 76), free_cells(free_bytes())) << r.last.dump();
}

// An overwrite that finds no room leaves the old file whole, whether the room
// test sees it coming (a larger source) or the disk fills during the copy (a
// smaller source needs no room by that test, but its copy does).
TEST_F(SmallDisk, OverwriteWithoutRoomKeepsTheOldFile) {
  struct Case {
    size_t old_size, new_size;
    uint64_t left;  // bytes left free before the copy
    bool ran_out;   // the disk filled during the copy: the disk-full window
  };
  const Case cases[] = {{10 * 1024, 30 * 1024, 20 * 1024, false}, {30 * 1024, 20 * 1024, 0, true}};
  for (const Case& c : cases) {
    const std::string old_bytes(c.old_size, 'o');
    t_.root.file("SMALL/report.txt", old_bytes);
    fill_to(c.left);
    t_.root.file("report.txt", std::string(c.new_size, 'n'));
    Script s = t_.script();
    s.key(pc::kKeyDown).key(pc::kKeySpace);  // SMALL (0), report.txt (1)
    file_op(s, 'c', "\\SMALL").keys("y");
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << c.new_size << r.last.dump();
    EXPECT_EQ(r.last.text(2, 4, 33) == " DISK FULL! Save not complete.", c.ran_out)
        << c.new_size << r.last.dump();
    EXPECT_EQ(slurp(small_ + "/report.txt"), old_bytes) << c.new_size;
    EXPECT_EQ(names_in(small_), (std::vector<std::string>{"filler", "report.txt"})) << c.new_size;
    fs::remove(small_ + "/filler");
  }
}

// --- Deep start directory, host name on the information line ---------------------

// A directory whose DOS path would pass 64 bytes, started in or entered from
// the list, is the root of a drive of its own: C: and E: are taken, so D:.
TEST(DeepDirectory, GetsADriveOfItsOwn) {
  for (bool entered : {false, true}) {
    Tree t;
    std::string rel;
    for (int i = 0; i < 10; ++i) rel.append(i ? "/" : "").append("LEVEL").push_back(char('0' + i));
    t.root.mkdir(rel);
    t.root.file(rel + "/DEEP.TXT", "deep");
    // LEVEL0\...\LEVEL8 still fits; its entries: ".", "..", LEVEL9.
    Script s = t.script(entered ? rel.substr(0, rel.rfind('/')) : rel);
    if (entered) down(s, 2).key(pc::kKeyEnter).keys("d");
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << r.last.dump();
    EXPECT_EQ(r.last.text(0, 29, 31), "D:\\") << entered << r.last.dump();
    EXPECT_EQ(r.last.text(5, 1, 8), "DEEP.TXT") << entered;
  }
}

// Started on such a drive, QUILDATA as a host path still names the host's
// directory: its settings are read (no title screen waits) and written back
// there, and nothing is made on the deep drive.
TEST(DeepDirectory, SettingsStayWhereQuildataSays) {
  Tree t;
  std::string rel;
  for (int i = 0; i < 10; ++i) rel.append(i ? "/" : "").append("LEVEL").push_back(char('0' + i));
  t.root.mkdir(rel);
  const std::string file = t.cfg.path() + "/quil6.dat";
  const std::string before = slurp(file);
  Script s(t.root.path(), t.at(rel));
  // Alt-F flips the cursor flash, so the record written differs from the one read.
  s.env("QUILDATA=" + t.cfg.path()).capture().alt('f').key(pc::kKeyEsc).keys("y");
  const Result r = s.run();
  ASSERT_TRUE(r.quit) << r.last.dump();
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(r.shots[0].text(0, 29, 31), "D:\\") << r.shots[0].dump();
  EXPECT_EQ(r.exit_code, 0);
  const std::string after = slurp(file);
  ASSERT_EQ(after.size(), 316u);
  EXPECT_EQ(uint8_t(after[3]), uint8_t(before[3]) ^ 0x80) << "the cursor flash is not saved";
  EXPECT_TRUE(names_in(t.at(rel)).empty());
}

TEST(HostNames, InformationLineShowsTheHostName) {
  struct Case {
    int down;           // entries from the first
    std::string cells;  // row 1 from column 1
  };
  // Entries by 8.3 name: A_DIRE~1 (directory), A.TXT (a.txt), MY-REP~1.TXT,
  // README.TXT (its own 8.3 name). A name too long for its cells keeps its
  // start and its end.
  const Case cases[] = {
      {0, std::string("DIRECTORY \xBA a directory\xAF"
                      "a long name \xBA")},
      {1, "a.txt             FILE SIZE:    0001 \xBA"},
      {2, "my-report-2026-final.txt        0001 \xBA"},
      {3, "README.TXT        FILE SIZE:    0001 \xBA"},
  };
  for (const Case& c : cases) {
    Tree t;
    t.root.mkdir("a directory with a long name");
    t.root.file("a.txt", "a");
    t.root.file("my-report-2026-final.txt", "m");
    t.root.file("README.TXT", "r");
    Script s = t.script();
    down(s, c.down).alt('i');
    const Result r = s.run();
    ASSERT_TRUE(r.ran_dry) << r.last.dump();
    const int first = c.down == 0 ? 2 : 1;
    EXPECT_EQ(r.last.text(1, first, first + int(c.cells.size()) - 1), c.cells) << r.last.dump();
  }
}

}  // namespace
