// The directory list: sort modes, the scan through the DOS layer (kinds,
// hidden and system entries, 8.3 aliases), stamps, the today test and the
// byte-count and date formats of the file list.
#include "files/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "files/file_check.h"
#include "files/file_list.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/video.h"
#include "screen/screen_writer.h"
#include "screen/slot_page.h"
#include "state/date_time.h"
#include "state/program_state.h"
#include "state/settings_record.h"

namespace {

namespace fs = std::filesystem;

// The 12 bytes DOS gives for a name: the name, a NUL when shorter, blanks.
std::string Entry(const std::string& name) {
  // The name may have at most 12 characters, or the entry would grow past its size. "AB" becomes
  // A, B, a NUL and nine blanks; a full 12-character name has no NUL at all.
  std::string e(12, ' ');
  e.replace(0, name.size(), name);
  if (name.size() < 12) e[name.size()] = '\0';
  return e;
}

std::string NameOf(int index) {
  const char* e = directory_entry(index);
  // The length is capped at 12 because a full-length name is followed directly by the next entry,
  // with no NUL between them.
  return std::string(e, strnlen(e, 12));
}

// Fills the directory table in memory without touching a disk, and sets the counters that tell
// where the run of files starts and ends. Entries below first keep whatever they held.
void LoadFiles(const std::vector<std::string>& names, int first = 0) {
  for (size_t i = 0; i < names.size(); ++i)
    std::memcpy(directory_entry(first + int(i)), Entry(names[i]).data(), 12);
  first_file = uint16_t(first);
  pass_count = uint16_t(names.size());
  entry_count = uint16_t(first + names.size());
}

std::vector<std::string> Names(int first, int count) {
  std::vector<std::string> out;
  for (int i = first; i < first + count; ++i) out.push_back(NameOf(i));
  return out;
}

void UseSort(uint8_t mode, uint16_t length, uint16_t offset = 0) {
  // Starting from the defaults keeps the settings of an earlier test out of this one.
  settings = kDefaultSettings;
  settings.sort_mode = mode;
  settings.sort_key_length = length;
  settings.sort_key_offset = offset;
  sort_label_quiet = 1;
}

struct SortCase {
  uint8_t mode;
  uint16_t length;
  std::vector<std::string> dos_order, sorted;
};

// Keys are compared byte by byte, padding included. In the first case the third bytes are NUL for
// AB, a dot for AB.C and C for ABC, which gives that order. In extension mode README is compared
// by the blanks of its padding, and a blank sorts before the dot of ".BA" from A.BAT.
TEST(SortEntries, KeysOfEachMode) {
  const SortCase cases[] = {
      {0, 12, {"ABC", "AB.C", "AB"}, {"AB", "AB.C", "ABC"}},
      {0, 8, {"..", "."}, {".", ".."}},
      // The built-in key of 8 bytes leaves these in DOS order; 12 bytes sort them.
      {0, 8, {"LETTER01.TXT", "LETTER01.DOC"}, {"LETTER01.TXT", "LETTER01.DOC"}},
      {0, 12, {"LETTER01.TXT", "LETTER01.DOC"}, {"LETTER01.DOC", "LETTER01.TXT"}},
      // The dot and two letters: a name without a dot first, the third letter unseen.
      {1, 3, {"A.BAT", "README"}, {"README", "A.BAT"}},
      {1, 3, {"B.TXT", "A.TXA"}, {"B.TXT", "A.TXA"}},
      {1, 3, {"A.CC", "X.C", "B"}, {"B", "X.C", "A.CC"}},
      {2, 12, {"C", "A", "B"}, {"C", "A", "B"}},
  };
  for (const SortCase& c : cases) {
    // 10 is the offset that goes with extension mode when the user switches to it, as the
    // CycleSortMode test shows.
    UseSort(c.mode, c.length, c.mode == 1 ? 10 : 0);
    // The files start at entry 2, so a sort that ignores its first argument fails here.
    LoadFiles(c.dos_order, 2);
    SortEntries(first_file, pass_count);
    EXPECT_EQ(Names(2, int(c.sorted.size())), c.sorted) << "mode " << int(c.mode);
  }
}

// The exchange sort, step by step: whole passes of adjacent
// exchanges on "greater" until a pass exchanges nothing, with the extension
// mode's offsets taken per pair.
void ExchangeSort(std::vector<std::string>& e, bool by_extension, uint16_t* offset,
                  uint16_t* offset_b) {
  // Without a dot the key starts at 9. A name of up to eight letters has its NUL at 8 or before,
  // so bytes 9 to 11 are blanks and such names share one key.
  auto dot = [](const std::string& s) {
    size_t p = s.find('.');
    return uint16_t(p == std::string::npos || p >= 12 ? 9 : p);
  };
  *offset_b = *offset;
  // Both offsets are equal by now, and a run of fewer than two entries leaves them so, since no
  // pair is compared.
  if (e.size() < 2) return;
  // Only a strictly greater key causes an exchange, so entries with equal keys keep their DOS
  // order. The same rule ends the loop: exchanging equal keys would go on for ever.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (size_t i = 0; i + 1 < e.size(); ++i) {
      // The offsets are written through the caller's pointers, so after the last pass they hold
      // the dots of the last pair compared. The test expects the same values in the settings.
      if (by_extension) *offset = dot(e[i]), *offset_b = dot(e[i + 1]);
      for (int k = 0; k < settings.sort_key_length; ++k) {
        // The bytes are compared as unsigned, so code page characters from 0x80 up sort after the
        // letters. Offset plus length must stay within the 12 bytes of an entry.
        uint8_t a = uint8_t(e[i][*offset + k]), b = uint8_t(e[i + 1][*offset_b + k]);
        if (a == b) continue;
        // The first differing byte decides the pair. After an exchange the greater entry sits at i
        // + 1 and meets the next one in the same pass.
        if (a > b) std::swap(e[i], e[i + 1]), exchanged = true;
        break;
      }
    }
  }
}

// Compares SortEntries with the plain exchange sort above on random names. Both the order and the
// two key offsets left in the settings must agree, so a faster method has to reproduce those as
// well.
TEST(SortEntries, GivesTheExchangeSortOrderAndLeavesItsOffsets) {
  // The fixed seed gives the same names on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Four letters make equal keys frequent, which is what shows up a sort that does not keep their
  // order.
  const char alphabet[] = "AB1_";
  auto random_name = [&] {
    std::string n;
    // One to eight letters and an extension of none to three: at most 8 + 1 + 3 = 12 characters,
    // just what an entry holds.
    int base = 1 + int(rng() % 8), ext = int(rng() % 4);
    for (int i = 0; i < base; ++i) n += alphabet[rng() % 4];
    if (ext > 0) n += '.';
    for (int i = 0; i < ext; ++i) n += alphabet[rng() % 4];
    return n;
  };
  struct Mode {
    uint8_t mode;
    uint16_t length, offset;
  };
  for (const Mode m : {Mode{0, 12, 0}, Mode{0, 8, 0}, Mode{0, 4, 0}, Mode{0, 10, 0}, Mode{0, 5, 3},
                       Mode{1, 3, 10}}) {
    for (int round = 0; round < 20; ++round) {
      // Needed in every round, because a sort in extension mode changes the offsets in the
      // settings.
      UseSort(m.mode, m.length, m.offset);
      std::vector<std::string> names;
      // At least two names, so that one pair is always compared and sets the offsets.
      int n = 2 + int(rng() % 60);
      for (int i = 0; i < n; ++i) names.push_back(random_name());
      // A directory entry before the run and garbage after it must stay put.
      LoadFiles(names, 1);
      // The neighbours are chosen to move if the sort reaches too far: "00" is below all four
      // letters and would travel up from behind the run.
      std::memcpy(directory_entry(0), Entry("ZZ").data(), 12);
      std::memcpy(directory_entry(1 + n), Entry("00").data(), 12);

      std::vector<std::string> expected;
      for (const std::string& s : names) expected.push_back(Entry(s));
      uint16_t offset = m.offset, offset_b = 0;
      ExchangeSort(expected, m.mode == 1, &offset, &offset_b);

      SortEntries(1, uint16_t(n));
      std::vector<std::string> got;
      // All 12 bytes are taken, so the padding must move together with its name.
      for (int i = 1; i <= n; ++i) got.push_back(std::string(directory_entry(i), 12));
      ASSERT_EQ(got, expected) << "mode " << int(m.mode) << " length " << m.length;
      // The plus hands the macro a temporary copy of the value instead of a reference to the field
      // inside the record.
      EXPECT_EQ(+settings.sort_key_offset, offset);
      EXPECT_EQ(+settings.sort_key_offset_b, offset_b);
      EXPECT_EQ(NameOf(0), "ZZ");
      EXPECT_EQ(NameOf(1 + n), "00");
    }
  }
}

TEST(SortEntries, DamagedKeyFieldsStayInsideTheRecord) {
  // A key at offset 40 lies beyond the 12 bytes of an entry. B stands before A, so a sort that
  // fell back to offset 0 would exchange them and be noticed.
  UseSort(0, 500, 40);
  LoadFiles({"B", "A", "C"});
  SortEntries(0, 3);  // every key lies past the record: nothing moves
  EXPECT_EQ(Names(0, 3), (std::vector<std::string>{"B", "A", "C"}));
}

// Switching sorting off keeps the extension key of 3 bytes at 10. Coming back to alphabetical sets
// a length of 12, not the 8 of the default settings, so the full cycle does not restore the
// starting state.
TEST(CycleSortMode, GoesAlphaExtensionNoneAlphaWithTheirKeysAndLabels) {
  settings = kDefaultSettings;  // mode 0, the built-in key length 8
  struct Step {
    uint8_t mode;
    uint16_t length, offset;
    const char* label;
  };
  const Step steps[] = {{1, 3, 10, "Extension sort on"},
                        {2, 3, 10, "Sorting off "},
                        {0, 12, 0, "Alpha sort on"},
                        {1, 3, 10, "Extension sort on"}};
  // The settings are not reset between steps; each one starts from the mode the last one left.
  for (const Step& s : steps) {
    CycleSortMode();
    EXPECT_EQ(settings.sort_mode, s.mode);
    EXPECT_EQ(+settings.sort_key_length, s.length);
    EXPECT_EQ(+settings.sort_key_offset, s.offset);
    EXPECT_EQ(+settings.sort_label_ref, s.mode);
    std::string shown;
    // A screen cell is two bytes with the character first, and a row has 80 cells. The label
    // starts in row 2, column 31, counted from 0, so its first byte is at (2 * 80 + 31) * 2 = 382.
    for (size_t i = 0; i < std::strlen(s.label); ++i)
      shown += char(pc::video_ram[(2 * 80 + 31 + i) * 2]);
    EXPECT_EQ(shown, s.label);
  }
}

// Only the mode is replaced: 7 becomes 0, while the key length of 3 stays.
TEST(InitSortLabel, ModeOutOfRangeStartsAlphabeticalKeepingTheKey) {
  settings = kDefaultSettings;
  settings.sort_mode = 7;
  settings.sort_key_length = 3;
  InitSortLabel();
  EXPECT_EQ(settings.sort_mode, 0);
  EXPECT_EQ(+settings.sort_label_ref, 0);
  EXPECT_EQ(+settings.sort_key_length, 3);
}

// Short numbers are filled with zeros to four digits. The short forms cut off and do not round:
// 1048575999 bytes are just under 1000 MB and show as 999.9, since 1000.0 MB would need a ninth
// cell.
TEST(ByteCells, EightCellsBelowAHundredMillionAndShortFormsAbove) {
  struct Case {
    uint64_t bytes;
    bool capped;
    const char* cells;
  };
  const Case cases[] = {
      {0, false, "    0000"},          {345, false, "    0345"},
      {1536, false, "    1536"},       {10000, false, "   10000"},
      {99999999, false, "99999999"},   {100000000, false, " 95.3 MB"},
      {1048575999, false, "999.9 MB"}, {5ull << 30, false, "  5.0 GB"},
      {3ull << 40, false, "  3.0 TB"}, {0xFFFFFFFFu, true, " >4.0 GB"},
  };
  for (const Case& c : cases) {
    char out[9] = {};
    format_byte_cells(c.bytes, c.capped, out);
    // Exactly eight characters are taken, so the test does not depend on a NUL after the cells.
    EXPECT_EQ(std::string(out, 8), c.cells) << c.bytes;
  }
}

// Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM. A month outside 1 to 12 replaces the date
// only; the time is still shown.
TEST(ScreenDate, MonthNameDayYearAndTwelveHourTime) {
  struct Case {
    uint16_t year;
    uint8_t month, day, hour, minute;
    const char* shown;
  };
  const Case cases[] = {
      {1992, 1, 25, 10, 7, "Jan. 25 1992  10:07 AM"},
      {1992, 1, 5, 13, 5, "Jan.  5 1992   1:05 PM"},
      {1980, 1, 1, 0, 0, "Jan.  1 1980  12:00 AM"},
      {2050, 5, 31, 0, 30, "May  31 2050  12:30 AM"},
      {2024, 12, 9, 12, 5, "Dec.  9 2024  12:05 PM"},
      {1992, 13, 1, 10, 7, "BOGUS DATE! 10:07 AM"},
      {1992, 0, 1, 23, 59, "BOGUS DATE! 11:59 PM"},
  };
  for (const Case& c : cases) {
    DateFields = {c.year, c.month, c.day, 0};
    TimeFields = {c.hour, c.minute, 0, 0};
    // The longest text, such as "Jan. 25 1992  10:07 AM", has 22 characters and its NUL.
    char out[24];
    format_screen_date_time(out);
    EXPECT_STREQ(out, c.shown);
  }
}

TEST(IsDatedToday, OnlyTheSameYearMonthAndDay) {
  pc::DosDate d;
  pc::int21_get_date(&d);
  // A DOS date keeps the years since 1980 from bit 9, the month from bit 5 and the day in the low
  // five bits: 1 January 1980 is 1 << 5 | 1 = 33.
  auto pack = [](int y, int m, int day) { return uint16_t((y - 1980) << 9 | m << 5 | day); };
  FileStamp.raw_date = pack(d.year, d.month, d.day);
  EXPECT_TRUE(IsDatedToday());
  FileStamp.raw_date = pack(d.year - 1, d.month, d.day);
  EXPECT_FALSE(IsDatedToday());
  // The remainder gives a valid month that always differs from the current one: December turns
  // into 1, any other month into the next.
  FileStamp.raw_date = pack(d.year, d.month % 12 + 1, d.day);
  EXPECT_FALSE(IsDatedToday());
  // Likewise for the day: the result is 1 to 28, valid in every month, and never today. 28 gives 1
  // and 31 gives 4.
  FileStamp.raw_date = pack(d.year, d.month, d.day % 28 + 1);
  EXPECT_FALSE(IsDatedToday());
}

// The walk of the print job and of copy and move: the marked files in fill
// order, each found once, and none after the last entry drawn.
TEST(NextMarkedSlot, WalksTheMarkedFilesInFillOrder) {
  settings = kDefaultSettings;
  std::vector<std::string> names;
  for (int i = 0; i < 25; ++i) names.push_back("NOSUCH" + std::to_string(i) + ".TXT");
  LoadFiles(names);
  ShowPageFromTop();
  // Marked out of fill order on purpose. The page fills down a column from row 5, and the column
  // at 14 begins with file 19, so these are files 2, 20 and 24, the last one loaded.
  for (auto [row, col] : {std::pair{7, 1}, std::pair{6, 14}, std::pair{10, 14}}) {
    cur_row = int8_t(row);
    cur_col = uint8_t(col);
    ToggleMark();
  }
  std::vector<std::string> found;
  // Marking has moved the cursor, so the walk goes back to the first slot.
  cur_row = 5;
  cur_col = 1;
  // The limit of 10 ends the test with a failure instead of a hang if the walk finds the same
  // slots again and again.
  while (NextMarkedSlot() && found.size() < 10) {
    found.push_back(current_name);
    // The search starts at the current slot, so without this step it would find the same file once
    // more. A full page or a return to the first slot ends the walk.
    AdvanceSlot();
    if (page_full || (cur_row == 5 && cur_col == 1)) break;
  }
  EXPECT_EQ(found, (std::vector<std::string>{"NOSUCH2.TXT", "NOSUCH20.TXT", "NOSUCH24.TXT"}));
}

// A host directory that is C:\ and the current directory for one test.
class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X letters, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/quil-dir-XXXXXX";
    root_ = mkdtemp(tmpl);
    pc::dos_configure(root_, {}, root_);
    settings = kDefaultSettings;
    sort_label_quiet = 1;
    // Drives count from 0 for A:, so 2 is C:.
    startup_drive = 2;
    start_dir[0] = '\0';
  }
  void TearDown() override { fs::remove_all(root_); }

  void File(const std::string& rel, const std::string& content = "x") {
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before the next scan.
    std::ofstream(root_ + "/" + rel) << content;
  }
  // Missing parents are created too, so Dir("sub/zeta") also makes sub.
  void Dir(const std::string& rel) { fs::create_directories(root_ + "/" + rel); }
  // Sorts only the run of files, since ScanDirectory has already put the directories in order. The
  // result holds both groups.
  std::vector<std::string> Scan() {
    ScanDirectory();
    SortEntries(first_file, pass_count);
    return Names(0, entry_count);
  }

  std::string root_;
};

// A link counts as what it points to: LINKDIR is among the directories and LINKFILE among the
// files. The pipe, the dangling link and the names starting with a dot must not appear.
TEST_F(ScanTest, DirectoriesFirstAndOnlyWhatDosWouldList) {
  Dir("sub/zeta");
  Dir("sub/alpha");
  Dir("sub/.hidden_dir");
  File("sub/b.txt");
  File("sub/a.txt");
  File("sub/.profile");
  mkfifo((root_ + "/sub/pipe").c_str(), 0600);
  fs::create_directory_symlink(root_ + "/sub/alpha", root_ + "/sub/linkdir");
  fs::create_symlink(root_ + "/sub/a.txt", root_ + "/sub/linkfile");
  fs::create_symlink(root_ + "/nowhere", root_ + "/sub/dangling");
  ASSERT_TRUE(pc::int21_chdir("\\SUB"));

  EXPECT_EQ(Scan(), (std::vector<std::string>{".", "..", "ALPHA", "LINKDIR", "ZETA", "A.TXT",
                                              "B.TXT", "LINKFILE"}));
  // Entries 0 to 4 are the two dot entries and three directories, so the files begin at 5.
  EXPECT_EQ(first_file, 5);
  EXPECT_EQ(pass_count, 3);
  EXPECT_EQ(scan_error, 0);
}

TEST_F(ScanTest, TheRootHasNoDotEntriesAndAnEmptyRootNoError) {
  EXPECT_EQ(Scan(), std::vector<std::string>{});
  EXPECT_EQ(scan_error, 0);
  Dir("docs");
  EXPECT_EQ(Scan(), std::vector<std::string>{"DOCS"});
}

// By extension Y.AAA would come before X.ZZZ. The directories stay in name order, while the files
// B.AAA and A.ZZZ follow their extensions.
TEST_F(ScanTest, DirectoryGroupSortsByEightBytesInExtensionModeToo) {
  Dir("Y.AAA");
  Dir("X.ZZZ");
  File("a.zzz");
  File("b.aaa");
  settings.sort_mode = 1;
  settings.sort_key_length = 3;
  settings.sort_key_offset = 10;
  EXPECT_EQ(Scan(), (std::vector<std::string>{"X.ZZZ", "Y.AAA", "B.AAA", "A.ZZZ"}));
  EXPECT_EQ(+settings.sort_key_length, 3);  // restored after the directory sort
}

// DATA.TXT and data.txt must be two files, so the host's file system has to tell case apart. The
// exact DOS name keeps its form and the other gets ~1. An alias takes up to six letters, with _
// for a blank or a letter the code page lacks, and three letters after the last dot:
// archive.tar.gz becomes ARCHIV~1.GZ.
TEST_F(ScanTest, HostNamesAppearAsStableShortNames) {
  File("readme.txt");
  File("DATA.TXT");
  File("data.txt");
  File("Long File Name.text");
  File("caf\xC3\xA9.txt");               // café.txt
  File("\xE6\x97\xA5\xE6\x9C\xAC.txt");  // two CJK letters
  File("archive.tar.gz");
  std::vector<std::string> first = Scan();
  std::set<std::string> names(first.begin(), first.end());
  // The set drops duplicates, so equal sizes mean that no two files share a short name.
  EXPECT_EQ(names.size(), first.size()) << "short names are unique";
  for (const char* kept : {"README.TXT", "DATA.TXT", "CAF\x90.TXT"})
    EXPECT_TRUE(names.count(kept)) << kept;
  for (const char* alias : {"DATA~1.TXT", "LONG_F~1.TEX", "__~1.TXT", "ARCHIV~1.GZ"})
    EXPECT_TRUE(names.count(alias)) << alias;
  for (const std::string& n : first) {
    size_t dot = n.find('.');
    EXPECT_LE(dot == std::string::npos ? n.size() : dot, 8u) << n;
    EXPECT_LE(dot == std::string::npos ? 0 : n.size() - dot - 1, 3u) << n;
    for (char c : n) EXPECT_FALSE(c >= 'a' && c <= 'z') << n;
  }
  File("zzz.txt");  // the other names keep theirs while the directory grows
  std::vector<std::string> second = Scan();
  for (const std::string& n : first)
    EXPECT_NE(std::find(second.begin(), second.end(), n), second.end()) << n;
}

TEST_F(ScanTest, AFailingScanFallsBackUntilItCanReadAgain) {
  Dir("gone");
  File("kept.txt");
  ASSERT_TRUE(pc::int21_chdir("\\GONE"));
  // Removed directly on the host, so the DOS layer still has the vanished directory as its current
  // one.
  fs::remove(root_ + "/gone");
  int scans = 0;
  // Only failed scans are counted. The loop ends at the first scan that succeeds, or after ten
  // failures, and fewer than four are allowed. KEPT.TXT without dot entries then shows that the
  // list is that of the root.
  do {
    ScanDirectory();
  } while (scan_error && ++scans < 10);
  EXPECT_LT(scans, 4);
  EXPECT_EQ(Names(0, entry_count), std::vector<std::string>{"KEPT.TXT"});
}

TEST_F(ScanTest, StampDecodesDateAndTime) {
  File("stamped.txt");
  uint16_t h = 0;
  ASSERT_TRUE(pc::int21_open("STAMPED.TXT", 2, &h));
  // 31 December 2050, 10:07:30
  const uint16_t date = uint16_t((2050 - 1980) << 9 | 12 << 5 | 31);
  // A DOS time counts seconds in steps of two, so 15 stands for 30 seconds.
  const uint16_t time = uint16_t(10 << 11 | 7 << 5 | 15);
  ASSERT_TRUE(pc::int21_set_file_time(h, time, date));
  ASSERT_TRUE(pc::int21_close(h));
  ASSERT_TRUE(pc::int21_open("STAMPED.TXT", 0, &h));
  // The stamp needs the open handle; DecodeStampTime runs after the close and works from what was
  // stored. The year 2050 is 70 << 9, which sets the top bit of the date, so reading it as a
  // signed number would spoil the year.
  ReadFileStamp(h);
  pc::int21_close(h);
  DecodeStampTime();
  EXPECT_EQ(DateFields.year, 2050);
  EXPECT_EQ(DateFields.month, 12);
  EXPECT_EQ(DateFields.day, 31);
  EXPECT_EQ(TimeFields.hour, 10);
  EXPECT_EQ(TimeFields.minute, 7);
  EXPECT_EQ(FileStamp.raw_date, date);
}

}  // namespace
