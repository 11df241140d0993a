// The DOS layer on a temporary directory tree: drives, paths, handles, find,
// directory commands and their error codes.
#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_host.h"
#include "platform/short_names.h"
#include "platform/staged_file.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Dos : public ::testing::Test {
 protected:
  // C:\ : Docs\letters\a.txt, readme.txt, README.TXT, "Long Name.text",
  // .hidden, ro.txt (read-only), pipe (FIFO), dangling (link to nothing),
  // linkdir (link to Docs), empty\.   D:\ : one file. E: is not mapped.
  void SetUp() override {
    char tmpl[] = "/tmp/dos_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    c_ = base_ / "c";
    d_ = base_ / "d";
    fs::create_directories(c_ / "Docs" / "letters");
    fs::create_directories(c_ / "empty");
    fs::create_directories(d_);
    write_file(c_ / "Docs" / "letters" / "a.txt", "letter");
    write_file(c_ / "readme.txt", "lower");
    write_file(c_ / "README.TXT", "upper");
    write_file(c_ / "Long Name.text", "long");
    write_file(c_ / ".hidden", "h");
    write_file(c_ / "ro.txt", "ro");
    chmod((c_ / "ro.txt").c_str(), 0444);
    ASSERT_EQ(mkfifo((c_ / "pipe").c_str(), 0644), 0);
    fs::create_symlink("nowhere", c_ / "dangling");
    fs::create_directory_symlink("Docs", c_ / "linkdir");
    write_file(d_ / "on_d.txt", "d");
    pc::dos_configure(c_, {{'D', d_}}, c_);
  }
  void TearDown() override {
    pc::dos_close_all();
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  // "#<error>": the last DOS error code.
  static std::string error_mark() {
    return std::string("#").append(std::to_string(pc::dos_error()));
  }
  // The host path relative to the base, or "#<error>" when the path is refused.
  std::string where(const char* dos_path) {
    uint8_t attr;
    if (!pc::int21_get_attr(dos_path, &attr)) return error_mark();
    char out[4096];
    EXPECT_TRUE(pc::host_path(dos_path, out, sizeof out));
    return fs::path(out).lexically_relative(base_).string();
  }
  std::string cwd(uint8_t drive = 0) {
    char buf[64];
    if (!pc::int21_get_cwd(drive, buf)) return error_mark();
    return buf;
  }
  // Every entry find delivers: 8.3 name -> attribute.
  std::map<std::string, int> find_all(const char* pattern, uint16_t attr) {
    std::map<std::string, int> found;
    pc::FindData dta;
    for (bool ok = pc::int21_find_first(pattern, attr, &dta); ok; ok = pc::int21_find_next(&dta)) {
      found[dta.name] = dta.attr;
    }
    EXPECT_EQ(pc::dos_error(), pc::kDosNoMoreFiles);
    return found;
  }
  uint16_t open_or_error(const char* path, uint8_t mode) {
    uint16_t h = 0;
    return pc::int21_open(path, mode, &h) ? 0 : pc::dos_error();
  }

  fs::path base_, c_, d_;
};

TEST_F(Dos, PathsResolveByHostNameAliasAndCase) {
  struct Row {
    const char* dos;
    const char* host;  // relative to the base; "#n" a DOS error
  };
  const Row rows[] = {
      {"README.TXT", "c/README.TXT"},
      {"readme.txt", "c/readme.txt"},
      {"ReadMe.Txt", "c/README.TXT"},
      {"README~1.TXT", "c/readme.txt"},
      {"LONG_N~1.TEX", "c/Long Name.text"},
      {"long name.text", "c/Long Name.text"},
      {"README.TXT.", "c/README.TXT"},
      {"C:\\DOCS\\LETTERS\\A.TXT", "c/Docs/letters/a.txt"},
      {"c:/docs/letters/../letters/./a.txt", "c/Docs/letters/a.txt"},
      {"\\..\\..\\README.TXT", "c/README.TXT"},
      {"LINKDIR\\LETTERS\\A.TXT", "c/linkdir/letters/a.txt"},
      {"\\", "c"},
      {"C:", "c"},
      {"..", "c"},
      {"D:ON_D.TXT", "d/on_d.txt"},
      {"d:\\on_d.txt", "d/on_d.txt"},
      {"E:\\X.TXT", "#15"},
      {"Q:X", "#15"},
      {"NOPE.TXT", "#2"},
      {"NOPE\\A.TXT", "#3"},
      {"README.TXT\\X", "#3"},
      {"README.TXT\\", "#3"},
      {"", "#3"},
  };
  for (const Row& r : rows) EXPECT_EQ(where(r.dos), r.host) << r.dos;
}

TEST_F(Dos, EachDriveKeepsItsOwnCurrentDirectory) {
  EXPECT_EQ(pc::int21_get_drive(), 2);
  EXPECT_EQ(cwd(), "");
  ASSERT_TRUE(pc::int21_chdir("docs\\letters"));
  EXPECT_EQ(cwd(), "DOCS\\LETTERS");
  EXPECT_EQ(where("A.TXT"), "c/Docs/letters/a.txt");
  EXPECT_EQ(where("..\\..\\README.TXT"), "c/README.TXT");

  fs::create_directory(d_ / "Sub Dir");
  ASSERT_TRUE(pc::int21_chdir("D:\\SUB_DI~1"));
  EXPECT_EQ(cwd(4), "SUB_DI~1");
  EXPECT_EQ(cwd(), "DOCS\\LETTERS");  // C: stays
  EXPECT_EQ(where("D:X"), "#2");
  EXPECT_EQ(cwd(5), "#15");

  EXPECT_EQ(pc::int21_set_drive(3), 5);
  EXPECT_EQ(pc::int21_get_drive(), 3);
  EXPECT_EQ(cwd(), "SUB_DI~1");
  pc::int21_set_drive(4);  // unmapped: stays on D:
  EXPECT_EQ(pc::int21_get_drive(), 3);
  EXPECT_TRUE(pc::drive_exists(3));
  EXPECT_FALSE(pc::drive_exists(4));

  EXPECT_FALSE(pc::int21_chdir("\\NOPE"));
  EXPECT_EQ(pc::dos_error(), pc::kDosPathNotFound);
  EXPECT_FALSE(pc::int21_chdir("C:\\README.TXT"));
  EXPECT_EQ(pc::dos_error(), pc::kDosPathNotFound);
}

TEST_F(Dos, DriveCountAndStartDirectory) {
  pc::dos_configure(c_, {{'H', d_}}, c_ / "Docs" / "letters");
  EXPECT_EQ(pc::int21_set_drive(2), 8);
  EXPECT_EQ(cwd(), "DOCS\\LETTERS");

  // A start inside another drive's root only: that drive, in its directory.
  fs::create_directory(d_ / "work");
  pc::dos_configure(c_, {{'H', d_}}, d_ / "work");
  EXPECT_EQ(pc::int21_get_drive(), 7);
  EXPECT_EQ(cwd(), "WORK");

  pc::dos_configure(c_, {}, "/");  // outside every drive
  EXPECT_EQ(pc::int21_get_drive(), 2);
  EXPECT_EQ(cwd(), "");

  // Deeper than DOS can hold: the start directory is the root of the first free
  // drive from D:, and C: stays at the deepest directory that fits. Entering a
  // directory too deep goes to its drive, made once.
  fs::path deep = c_;
  for (int i = 0; i < 10; ++i) deep /= "level" + std::to_string(i);
  fs::create_directories(deep / "inner");
  for (auto [extra, letter] : {std::pair<char, int>{'Z', 3}, {'D', 4}}) {
    pc::dos_configure(c_, {{extra, d_}}, deep);
    EXPECT_EQ(pc::int21_get_drive(), letter);
    EXPECT_EQ(cwd(), "");
    EXPECT_TRUE(pc::int21_chdir("INNER"));
    EXPECT_EQ(cwd(), "INNER");
    char c_cwd[64];
    ASSERT_TRUE(pc::int21_get_cwd(3, c_cwd));
    EXPECT_STREQ(c_cwd, "LEVEL0\\LEVEL1\\LEVEL2\\LEVEL3\\LEVEL4\\LEVEL5\\LEVEL6\\LEVEL7\\LEVEL8");
    EXPECT_TRUE(pc::int21_chdir("C:LEVEL9"));
    EXPECT_EQ(pc::int21_get_drive(), letter);
    EXPECT_EQ(cwd(), "");
    EXPECT_TRUE(pc::int21_chdir("C:LEVEL9\\INNER"));
    EXPECT_EQ(pc::int21_get_drive(), letter + 1);
    EXPECT_EQ(cwd(), "");
  }
}

TEST_F(Dos, VanishedCurrentDirectoryFallsBackToItsParent) {
  fs::create_directories(c_ / "gone" / "deeper");
  ASSERT_TRUE(pc::int21_chdir("\\GONE\\DEEPER"));
  fs::remove_all(c_ / "gone");
  EXPECT_EQ(cwd(), "");
  EXPECT_EQ(where("README.TXT"), "c/README.TXT");
}

TEST(DosSettings, ParseDriveSetting) {
  using V = std::vector<std::pair<char, std::string>>;
  EXPECT_EQ(pc::parse_drive_setting("D=/mnt/usb;h=/home/me"),
            (V{{'D', "/mnt/usb"}, {'H', "/home/me"}}));
  EXPECT_EQ(pc::parse_drive_setting(";D=;=x;DD=/a;5=/b;E=/e;"), (V{{'E', "/e"}}));
  EXPECT_EQ(pc::parse_drive_setting(nullptr), V{});
}

TEST_F(Dos, FindListsWhatEachAttributeAllows) {
  fs::create_directory(c_ / ".config");
  struct Row {
    uint16_t attr;
    std::map<std::string, int> names;
  };
  const std::map<std::string, int> files = {
      {"README.TXT", 0x20}, {"README~1.TXT", 0x20}, {"LONG_N~1.TEX", 0x20}, {"RO.TXT", 0x21}};
  auto with = [&](std::map<std::string, int> extra) {
    extra.insert(files.begin(), files.end());
    return extra;
  };
  const Row rows[] = {
      {0x00, files},
      {0x10, with({{"DOCS", 0x10}, {"EMPTY", 0x10}, {"LINKDIR", 0x10}})},
      {0x02, with({{"HIDDEN~1", 0x22}})},
      {0x04, with({{"PIPE", 0x04}, {"DANGLING", 0x04}})},
      {0x16, with({{"DOCS", 0x10},
                   {"EMPTY", 0x10},
                   {"LINKDIR", 0x10},
                   {"CONFIG~1", 0x12},
                   {"HIDDEN~1", 0x22},
                   {"PIPE", 0x04},
                   {"DANGLING", 0x04}})},
  };
  for (const Row& r : rows) EXPECT_EQ(find_all("*.*", r.attr), r.names) << r.attr;
}

TEST_F(Dos, FindPatternsAndDots) {
  using M = std::map<std::string, int>;
  EXPECT_EQ(find_all("\\DOCS\\*.*", 0x10), (M{{".", 0x10}, {"..", 0x10}, {"LETTERS", 0x10}}));
  EXPECT_EQ(find_all("*", 0x10), (M{{"DOCS", 0x10}, {"EMPTY", 0x10}, {"LINKDIR", 0x10}}));
  EXPECT_EQ(find_all("*.TXT", 0),
            (M{{"README.TXT", 0x20}, {"README~1.TXT", 0x20}, {"RO.TXT", 0x21}}));
  EXPECT_EQ(find_all("r?.*", 0), (M{{"RO.TXT", 0x21}}));
  EXPECT_EQ(find_all("README.TXT", 0), (M{{"README.TXT", 0x20}}));
  EXPECT_EQ(find_all("D:*.*", 0), (M{{"ON_D.TXT", 0x20}}));

  // The dots come first, in that order; DOS writes the name and its NUL only.
  pc::FindData dta;
  std::memset(dta.name, ' ', sizeof dta.name);
  ASSERT_TRUE(pc::int21_find_first("EMPTY\\*.*", 0x10, &dta));
  EXPECT_EQ(std::string(dta.name, 13), std::string(".\0           ", 13));
  ASSERT_TRUE(pc::int21_find_next(&dta));
  EXPECT_EQ(std::string(dta.name, 13), std::string("..\0          ", 13));
  EXPECT_FALSE(pc::int21_find_next(&dta));
  EXPECT_EQ(pc::dos_error(), pc::kDosNoMoreFiles);

  EXPECT_FALSE(pc::int21_find_first("*.XYZ", 0, &dta));
  EXPECT_EQ(pc::dos_error(), pc::kDosNoMoreFiles);
  EXPECT_FALSE(pc::int21_find_first("\\NOPE\\*.*", 0, &dta));
  EXPECT_EQ(pc::dos_error(), pc::kDosPathNotFound);
  EXPECT_FALSE(pc::int21_find_first("E:*.*", 0, &dta));
  EXPECT_EQ(pc::dos_error(), pc::kDosInvalidDrive);
}

TEST_F(Dos, FindGivesStampAndSize) {
  int fd = open((c_ / "big.bin").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(ftruncate(fd, 5'000'000'000LL), 0);  // sparse
  close(fd);
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("BIG.BIN", 2, &h));
  uint16_t stamp_time = (10 << 11) | (7 << 5) | 15, stamp_date = (70 << 9) | (6 << 5) | 15;
  ASSERT_TRUE(pc::int21_set_file_time(h, stamp_time, stamp_date));  // 2050-06-15 10:07:30
  uint16_t t, d;
  ASSERT_TRUE(pc::int21_get_file_time(h, &t, &d));
  EXPECT_EQ(t, stamp_time);
  EXPECT_EQ(d, stamp_date);
  pc::int21_close(h);

  pc::FindData dta;
  ASSERT_TRUE(pc::int21_find_first("BIG.BIN", 0, &dta));
  EXPECT_EQ(dta.size, 0xFFFFFFFFu);
  EXPECT_EQ(dta.size64, 5'000'000'000ULL);
  EXPECT_EQ(dta.time, stamp_time);
  EXPECT_EQ(dta.date, stamp_date);
}

TEST_F(Dos, DirectoryVanishingMidListingEndsIt) {
  for (char i = '0'; i < '5'; ++i) write_file(c_ / "empty" / std::string{'f', i}, "");
  pc::FindData dta;
  ASSERT_TRUE(pc::int21_find_first("EMPTY\\*.*", 0, &dta));
  ASSERT_TRUE(pc::int21_find_next(&dta));
  fs::remove_all(c_ / "empty");
  EXPECT_FALSE(pc::int21_find_next(&dta));
  EXPECT_EQ(pc::dos_error(), pc::kDosNoMoreFiles);
}

TEST_F(Dos, ListingFollowsChangesMadeOutsideAndInside) {
  EXPECT_EQ(where("NEW.TXT"), "#2");
  write_file(c_ / "new.txt", "");  // behind the layer's back, at once
  EXPECT_EQ(where("NEW.TXT"), "c/new.txt");
  uint16_t h;
  ASSERT_TRUE(pc::int21_create("Second.txt", 0, &h));
  pc::int21_close(h);
  EXPECT_EQ(where("SECOND.TXT"), "c/Second.txt");
  EXPECT_EQ(find_all("*.TXT", 0).count("SECOND.TXT"), 1u);
}

// Names found in the listing read before still mean what the directory holds
// now: a file gone, one made in its place, and one turned into a directory.
TEST_F(Dos, ListedNamesFollowChangesMadeOutside) {
  EXPECT_EQ(where("README~1.TXT"), "c/readme.txt");  // the listing is read and kept
  EXPECT_EQ(where("LONG_N~1.TEX"), "c/Long Name.text");
  fs::remove(c_ / "readme.txt");
  write_file(c_ / "ReadMe.txt", "");       // fits as README.TXT, which is taken
  EXPECT_EQ(where("README~1.TXT"), "#2");  // kept for the file that went
  EXPECT_EQ(where("README~2.TXT"), "c/ReadMe.txt");
  fs::remove(c_ / "Long Name.text");
  fs::create_directory(c_ / "Long Name.text");
  uint8_t attr = 0;
  ASSERT_TRUE(pc::int21_get_attr("LONG_N~1.TEX", &attr));
  EXPECT_EQ(attr, pc::kAttrDirectory);
  EXPECT_EQ(open_or_error("LONG_N~1.TEX", 0), pc::kDosAccessDenied);
  // Changed between a look at a file and its open.
  ASSERT_TRUE(pc::int21_get_attr("README.TXT", &attr));
  fs::remove(c_ / "README.TXT");
  ASSERT_EQ(mkfifo((c_ / "README.TXT").c_str(), 0644), 0);
  EXPECT_EQ(open_or_error("README.TXT", 0), pc::kDosAccessDenied);
  ASSERT_TRUE(pc::int21_get_attr("RO.TXT", &attr));
  fs::remove(c_ / "ro.txt");
  EXPECT_EQ(open_or_error("RO.TXT", 0), pc::kDosFileNotFound);
}

// A stamp asked for on an open handle is the file's latest, also when another
// handle has changed it since the open.
TEST_F(Dos, FileTimeSeesChangesThroughOtherHandles) {
  uint16_t reader, writer, t, d;
  ASSERT_TRUE(pc::int21_open("README.TXT", 0, &reader));
  ASSERT_TRUE(pc::int21_get_file_time(reader, &t, &d));
  ASSERT_TRUE(pc::int21_open("README.TXT", 1, &writer));
  const uint16_t stamp_time = (9 << 11) | (30 << 5), stamp_date = (20 << 9) | (3 << 5) | 4;
  ASSERT_TRUE(pc::int21_set_file_time(writer, stamp_time, stamp_date));
  ASSERT_TRUE(pc::int21_get_file_time(reader, &t, &d));
  EXPECT_EQ(t, stamp_time);
  EXPECT_EQ(d, stamp_date);
  uint16_t again;
  ASSERT_TRUE(pc::int21_open("README.TXT", 0, &again));
  ASSERT_TRUE(pc::int21_get_file_time(again, &t, &d));
  EXPECT_EQ(t, stamp_time);
  EXPECT_EQ(d, stamp_date);
  pc::dos_close_all();
}

TEST_F(Dos, OpenRefusals) {
  struct Row {
    const char* path;
    uint8_t mode;
    uint16_t error;
  };
  const Row rows[] = {
      {"README.TXT", 0, 0},    {"README.TXT", 0x42, 0},  // sharing bits are ignored
      {"README.TXT", 3, 0x0C}, {"NOPE.TXT", 0, 2},      {"NOPE\\X", 0, 3},  {"DOCS", 0, 5},
      {"PIPE", 0, 5},          {"PIPE", 1, 5},          {"DANGLING", 0, 2}, {"RO.TXT", 0, 0},
      {"RO.TXT", 1, 5},        {"RO.TXT", 2, 5},        {"E:X", 0, 15},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(open_or_error(r.path, r.mode), r.error) << r.path << " mode " << int(r.mode);
  }
  pc::dos_close_all();
}

TEST_F(Dos, HandlesReadWriteSeekAndTruncate) {
  uint16_t h;
  ASSERT_TRUE(pc::int21_create("out.dat", 0, &h));
  EXPECT_GE(h, 5);
  uint32_t done;
  ASSERT_TRUE(pc::int21_write(h, "hello world", 11, &done));
  EXPECT_EQ(done, 11u);
  uint64_t pos, size;
  ASSERT_TRUE(pc::file_size_of(h, &size));  // the size now, not the one at the open
  EXPECT_EQ(size, 11u);
  ASSERT_TRUE(pc::int21_seek(h, 0, 5, &pos));
  ASSERT_TRUE(pc::int21_write(h, "", 0, &done));  // truncates here
  ASSERT_TRUE(pc::int21_seek(h, 2, 0, &pos));
  EXPECT_EQ(pos, 5u);
  ASSERT_TRUE(pc::int21_seek(h, 0, 6'000'000'000LL, &pos));  // past 4 GB
  ASSERT_TRUE(pc::int21_write(h, "!", 1, &done));
  ASSERT_TRUE(pc::int21_close(h));
  EXPECT_EQ(fs::file_size(c_ / "out.dat"), 6'000'000'001ULL);
  std::ifstream in(c_ / "out.dat", std::ios::binary);
  char head[6];
  in.read(head, 6);
  EXPECT_EQ(std::string(head, 6), std::string("hello\0", 6));

  ASSERT_TRUE(pc::int21_open("README.TXT", 0, &h));
  char buf[16];
  ASSERT_TRUE(pc::int21_read(h, buf, sizeof buf, &done));
  EXPECT_EQ(std::string(buf, done), "upper");
  ASSERT_TRUE(pc::int21_read(h, buf, sizeof buf, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(pc::int21_write(h, "x", 1, &done));  // opened for reading
  EXPECT_EQ(pc::dos_error(), pc::kDosAccessDenied);
  ASSERT_TRUE(pc::int21_close(h));
  EXPECT_FALSE(pc::int21_close(h));
  EXPECT_EQ(pc::dos_error(), pc::kDosInvalidHandle);
  EXPECT_FALSE(pc::int21_read(99, buf, 1, &done));
  EXPECT_EQ(pc::dos_error(), pc::kDosInvalidHandle);
  EXPECT_TRUE(pc::int21_close(1));  // a standard handle: nothing to close
}

TEST_F(Dos, CreateTruncatesOrRefuses) {
  uint16_t h;
  ASSERT_TRUE(pc::int21_create("readme.txt", 0, &h));  // existing: emptied
  pc::int21_close(h);
  EXPECT_EQ(read_file(c_ / "readme.txt"), "");
  ASSERT_TRUE(pc::int21_create("Locked.txt", pc::kAttrReadOnly, &h));
  pc::int21_close(h);
  EXPECT_EQ(fs::status(c_ / "Locked.txt").permissions() & fs::perms::all, fs::perms(0444));
  uint8_t attr;
  ASSERT_TRUE(pc::int21_get_attr("LOCKED.TXT", &attr));
  EXPECT_EQ(attr, 0x21);

  struct Row {
    const char* path;
    uint16_t error;
  };
  const Row rows[] = {
      {"RO.TXT", 5},
      {"DOCS", 5},
      {"PIPE", 5},
      {"NOPE\\X.TXT", 3},
      {"A?B", 3},
      {"A*", 3},
      {"A|B", 3},
      {"A<B", 3},
      {"A>B", 3},
      {"A\"B", 3},
      {"A:B", 15},
      {"A\x01"
       "B",
       3},
      {"NEW\\", 3},
  };
  for (const Row& r : rows) {
    EXPECT_FALSE(pc::int21_create(r.path, 0, &h)) << r.path;
    EXPECT_EQ(pc::dos_error(), r.error) << r.path;
  }
  // A typed name takes code page 437 to UTF-8, and a long one stays long on the host.
  ASSERT_TRUE(pc::int21_create("caf\x82 menu.text", 0, &h));
  pc::int21_close(h);
  EXPECT_TRUE(fs::exists(c_ / "caf\xc3\xa9 menu.text"));
  EXPECT_EQ(where("CAF\x90_M~1.TEX"), "c/caf\xc3\xa9 menu.text");
}

// read_open_stamp gives what an open for reading, its time stamp and its close
// give, without the handle: for files the user may or may not read or write,
// refusals, a printer port and a full handle table. Run as a user whom the
// permission bits bind (root reads everything).
TEST_F(Dos, ReadOpenStampAgreesWithOpenStampAndClose) {
  const uint16_t stamp_time = (9 << 11) | (30 << 5), stamp_date = (20 << 9) | (3 << 5) | 4;
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("README.TXT", 1, &h));
  ASSERT_TRUE(pc::int21_set_file_time(h, stamp_time, stamp_date));
  ASSERT_TRUE(pc::int21_close(h));
  for (auto [name, mode] : {std::pair{"rw.txt", 0666}, {"wo.txt", 0222}, {"noread.txt", 0}}) {
    write_file(c_ / name, "x");
    chmod((c_ / name).c_str(), mode_t(mode));
  }
  chmod(base_.c_str(), 0755);
  chmod(c_.c_str(), 0755);
  const char* paths[] = {"README.TXT", "readme.txt", "RW.TXT",  "WO.TXT",      "NOREAD.TXT",
                         "RO.TXT",     "NOPE.TXT",   "NOPE\\X", "DOCS",        "PIPE",
                         "DANGLING",   "E:X",        "LPT1",    "LONG_N~1.TEX"};
  const int kPaths = int(sizeof paths / sizeof *paths);
  setenv("QUILLPT1", (base_ / "printer.out").c_str(), 1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (getuid() == 0 && setuid(65534) != 0) _exit(100);
    pc::dos_configure(c_, {}, c_);
    struct Result {
      bool ok;
      uint16_t error, time, date;
    };
    auto by_handle = [](const char* path) {
      Result r{true, 0, 0, 0};
      uint16_t handle;
      if (!pc::int21_open(path, 0, &handle)) return Result{false, pc::dos_error(), 0, 0};
      if (!pc::int21_get_file_time(handle, &r.time, &r.date)) r.time = r.date = 0;
      pc::int21_close(handle);
      return r;
    };
    auto by_stamp = [](const char* path) {
      Result r{true, 0, 0, 0};
      if (!pc::read_open_stamp(path, &r.time, &r.date)) return Result{false, pc::dos_error(), 0, 0};
      return r;
    };
    uint8_t attr;
    for (int i = 0; i < kPaths; ++i) {
      pc::int21_get_attr(paths[i], &attr);  // as the file list looks first
      const Result want = by_handle(paths[i]);
      pc::int21_get_attr(paths[i], &attr);
      const Result got = by_stamp(paths[i]);
      if (got.ok != want.ok || got.error != want.error || got.time != want.time ||
          got.date != want.date) {
        _exit(1 + i);
      }
    }
    uint16_t t, d;
    if (!pc::read_open_stamp("README.TXT", &t, &d) || t != stamp_time || d != stamp_date) _exit(90);
    // A look at a file that may be read stands for no other file.
    pc::int21_get_attr("RW.TXT", &attr);
    if (pc::read_open_stamp("NOREAD.TXT", &t, &d) || pc::dos_error() != pc::kDosAccessDenied) {
      _exit(91);
    }
    uint16_t handle;
    while (pc::int21_open("README.TXT", 0, &handle)) {
    }
    if (pc::read_open_stamp("README.TXT", &t, &d) || pc::dos_error() != pc::kDosTooManyOpenFiles) {
      _exit(92);
    }
    _exit(0);
  }
  int status;
  waitpid(pid, &status, 0);
  unsetenv("QUILLPT1");
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  EXPECT_EQ(code, 0) << (code >= 1 && code <= kPaths ? paths[code - 1]
                                                     : "the checks after the table");
}

// A name looked up again in the very next call is the entry found just before
// only while the cached listings stay as they were: once the directory's
// listing is forgotten, a file removed meanwhile is not found.
TEST_F(Dos, NameLookedUpAgainAfterItsListingChangedIsGone) {
  uint8_t attr;
  uint16_t t, d;
  ASSERT_TRUE(pc::int21_get_attr("README.TXT", &attr));
  ASSERT_TRUE(pc::int21_get_attr("README.TXT", &attr));
  ASSERT_TRUE(pc::read_open_stamp("README.TXT", &t, &d));
  ASSERT_TRUE(pc::int21_get_attr("README.TXT", &attr));
  fs::remove(c_ / "README.TXT");
  pc::dosfs::invalidate_listing(fs::canonical(c_).string());
  EXPECT_FALSE(pc::read_open_stamp("README.TXT", &t, &d));
  EXPECT_EQ(pc::dos_error(), pc::kDosFileNotFound);
}

TEST_F(Dos, TwentyFilesAtOnceThenTooMany) {
  std::vector<uint16_t> open;
  uint16_t h;
  while (pc::int21_open("README.TXT", 0, &h)) open.push_back(h);
  EXPECT_EQ(pc::dos_error(), pc::kDosTooManyOpenFiles);
  EXPECT_GE(open.size(), 20u);
  ASSERT_TRUE(pc::int21_close(open[3]));
  ASSERT_TRUE(pc::int21_open("README.TXT", 0, &h));
  EXPECT_EQ(h, open[3]);
}

TEST_F(Dos, SameFileHoweverSpelled) {
  uint16_t a, b, c;
  ASSERT_TRUE(pc::int21_open("LINKDIR\\LETTERS\\A.TXT", 0, &a));
  ASSERT_TRUE(pc::int21_open("\\docs\\letters\\a.txt", 0, &b));
  ASSERT_TRUE(pc::int21_open("README.TXT", 0, &c));
  EXPECT_TRUE(pc::same_file(a, b));
  EXPECT_FALSE(pc::same_file(a, c));
}

// In a child: writes beyond the file size limit fail with EFBIG, as a full disk.
TEST_F(Dos, FullDiskWriteReportsTheBytesThatFit) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    uint16_t h;
    if (!pc::int21_create("FULL.DAT", 0, &h)) _exit(10);
    std::string block(3000, 'x');
    uint32_t done = 0;
    if (!pc::int21_write(h, block.data(), 3000, &done) || done != 1000) _exit(11);
    if (!pc::int21_write(h, block.data(), 3000, &done) || done != 0) _exit(12);
    _exit(0);
  }
  int status;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(c_ / "FULL.DAT"), 1000u);
}

TEST_F(Dos, DirectoryCommandErrors) {
  write_file(c_ / "empty" / "..keep", "");
  fs::create_directory(c_ / "bare");
  struct Row {
    const char* what;
    bool (*call)();
    uint16_t error;
  };
  const Row rows[] = {
      {"mkdir DOCS", [] { return pc::int21_mkdir("DOCS"); }, 5},
      {"mkdir docs (any case)", [] { return pc::int21_mkdir("docs"); }, 5},
      {"mkdir NOPE\\X", [] { return pc::int21_mkdir("NOPE\\X"); }, 3},
      {"mkdir A?", [] { return pc::int21_mkdir("A?"); }, 3},
      {"mkdir E:X", [] { return pc::int21_mkdir("E:X"); }, 15},
      {"rmdir EMPTY (not empty)", [] { return pc::int21_rmdir("EMPTY"); }, 5},
      {"rmdir NOPE", [] { return pc::int21_rmdir("NOPE"); }, 3},
      {"rmdir README.TXT", [] { return pc::int21_rmdir("README.TXT"); }, 3},
      {"rmdir \\ (current)", [] { return pc::int21_rmdir("\\"); }, 0x10},
      {"delete RO.TXT", [] { return pc::int21_delete("RO.TXT"); }, 5},
      {"delete DOCS", [] { return pc::int21_delete("DOCS"); }, 5},
      {"delete NOPE.TXT", [] { return pc::int21_delete("NOPE.TXT"); }, 2},
      {"rename to existing", [] { return pc::int21_rename("README.TXT", "readme~1.txt"); }, 5},
      {"rename missing", [] { return pc::int21_rename("NOPE.TXT", "X.TXT"); }, 2},
      {"rename across drives", [] { return pc::int21_rename("README.TXT", "D:\\X.TXT"); }, 0x11},
      {"rename to bad name", [] { return pc::int21_rename("README.TXT", "X*.TXT"); }, 3},
  };
  for (const Row& r : rows) {
    EXPECT_FALSE(r.call()) << r.what;
    EXPECT_EQ(pc::dos_error(), r.error) << r.what;
  }
  ASSERT_TRUE(pc::int21_chdir("BARE"));
  EXPECT_FALSE(pc::int21_rmdir("\\BARE"));
  EXPECT_EQ(pc::dos_error(), pc::kDosCurrentDirectory);
  EXPECT_FALSE(pc::int21_rename("\\BARE", "\\MOVED"));
  EXPECT_EQ(pc::dos_error(), pc::kDosAccessDenied);
  ASSERT_TRUE(pc::int21_chdir("\\"));
  EXPECT_TRUE(pc::int21_rmdir("BARE"));
}

// A file renamed to the 8.3 name of a file deleted before is found by that
// name, and a second rename to it is refused instead of replacing it.
TEST_F(Dos, NameOfAGoneFileGivenAgainIsTheNewFile) {
  write_file(c_ / "empty" / "notes.txt", "old");
  write_file(c_ / "empty" / "x.txt", "x bytes");
  write_file(c_ / "empty" / "y.txt", "y bytes");
  ASSERT_TRUE(pc::int21_chdir("EMPTY"));
  ASSERT_TRUE(pc::int21_delete("NOTES.TXT"));
  ASSERT_TRUE(pc::int21_rename("X.TXT", "NOTES.TXT"));
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("NOTES.TXT", 0, &h));
  pc::int21_close(h);
  EXPECT_FALSE(pc::int21_rename("Y.TXT", "NOTES.TXT"));
  EXPECT_EQ(pc::dos_error(), pc::kDosAccessDenied);
  EXPECT_EQ(read_file(c_ / "empty" / "NOTES.TXT"), "x bytes");
  EXPECT_EQ(read_file(c_ / "empty" / "y.txt"), "y bytes");
  ASSERT_TRUE(pc::int21_chdir("\\"));
}

// Deleting files of a directory whose listing is up to date reads it no more:
// the same listing serves every look-up after each delete, a deleted file's
// alias finds nothing and goes to no new file, and the next scan lists what
// the directory holds, a file made behind the layer's back included.
TEST_F(Dos, DeletesKeepTheListingWithoutTheirFiles) {
  const fs::path dir = c_ / "empty";
  for (int i = 0; i < 6; ++i) write_file(dir / ("report " + std::to_string(i) + ".text"), "");
  write_file(dir / "keep.txt", "");
  const timespec hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), hour_ago, 0), 0);  // older than any tick
  ASSERT_TRUE(pc::int21_chdir("EMPTY"));
  const std::string host = fs::canonical(dir).string();
  int error = 0;
  const auto before = pc::dosfs::dir_listing(host, &error);
  ASSERT_TRUE(before);
  for (const char* name : {"REPORT~1.TEX", "REPORT~4.TEX", "KEEP.TXT"}) {
    ASSERT_TRUE(pc::int21_delete(name)) << name;
    EXPECT_EQ(pc::dosfs::dir_listing(host, &error), before) << "read again after " << name;
  }
  EXPECT_EQ(where("REPORT~1.TEX"), "#2");
  EXPECT_EQ(where("REPORT~2.TEX"), "c/empty/report 1.text");
  EXPECT_EQ(where("REPORT~5.TEX"), "c/empty/report 4.text");
  EXPECT_EQ(where("KEEP.TXT"), "#2");
  EXPECT_FALSE(pc::int21_delete("REPORT~4.TEX"));
  EXPECT_EQ(pc::dos_error(), pc::kDosFileNotFound);

  write_file(dir / "report 9.text", "");  // made outside
  uint16_t h;
  ASSERT_TRUE(pc::int21_create("report 8.text", 0, &h));
  pc::int21_close(h);
  EXPECT_EQ(find_all("*.*", 0), (std::map<std::string, int>{{"REPORT~2.TEX", 0x20},
                                                            {"REPORT~3.TEX", 0x20},
                                                            {"REPORT~5.TEX", 0x20},
                                                            {"REPORT~6.TEX", 0x20},
                                                            {"REPORT~7.TEX", 0x20},
                                                            {"REPORT~8.TEX", 0x20}}));
  EXPECT_EQ(where("REPORT~7.TEX"), "c/empty/report 9.text");  // seen at the create's look-up
  EXPECT_EQ(where("REPORT~8.TEX"), "c/empty/report 8.text");
  ASSERT_TRUE(pc::int21_chdir("\\"));
}

TEST_F(Dos, DirectoryCommandsWork) {
  EXPECT_TRUE(pc::int21_delete("README~1.TXT"));  // the alias spells the lower-case twin
  EXPECT_FALSE(fs::exists(c_ / "readme.txt"));
  ASSERT_TRUE(pc::int21_mkdir("New Dir"));
  EXPECT_TRUE(fs::is_directory(c_ / "New Dir"));
  ASSERT_TRUE(pc::int21_rename("README.TXT", "NEW_DI~1\\Moved.Txt"));  // a move within the drive
  EXPECT_EQ(read_file(c_ / "New Dir" / "Moved.Txt"), "upper");
  ASSERT_TRUE(pc::int21_rename("NEW_DI~1", "Renamed"));
  EXPECT_EQ(where("RENAMED\\MOVED.TXT"), "c/Renamed/Moved.Txt");
  EXPECT_TRUE(pc::int21_delete("DANGLING"));
  EXPECT_TRUE(fs::exists(fs::symlink_status(c_ / "pipe")));
  EXPECT_TRUE(pc::int21_rmdir("EMPTY"));
  EXPECT_FALSE(fs::exists(c_ / "empty"));
}

TEST_F(Dos, AttributesGetAndSet) {
  struct Row {
    const char* path;
    int attr;  // -1: refused
  };
  const Row rows[] = {{"README.TXT", 0x20}, {"RO.TXT", 0x21},  {"DOCS", 0x10},
                      {"..", 0x10},         {"\\", 0x10},      {"PIPE", 0x04},
                      {"DANGLING", 0x04},   {".HIDDEN", 0x22}, {"NOPE", -1}};
  for (const Row& r : rows) {
    uint8_t a = 0;
    bool ok = pc::int21_get_attr(r.path, &a);
    EXPECT_EQ(ok ? a : -1, r.attr) << r.path;
  }
  uint8_t a;
  ASSERT_TRUE(pc::int21_set_attr("README.TXT", pc::kAttrReadOnly | pc::kAttrArchive));
  ASSERT_TRUE(pc::int21_get_attr("README.TXT", &a));
  EXPECT_EQ(a, 0x21);
  EXPECT_FALSE(pc::int21_delete("README.TXT"));
  ASSERT_TRUE(pc::int21_set_attr("README.TXT", 0));
  ASSERT_TRUE(pc::int21_get_attr("README.TXT", &a));
  EXPECT_EQ(a, 0x20);
  EXPECT_TRUE(pc::int21_delete("README.TXT"));
}

// A directory that may be passed but not read: entering it is refused, and a
// listing of it (the start directory, say) shows only the dots, never an error
// that a re-read would meet again. Its mode 0311 keeps its owner out too; root
// looks as another user.
TEST_F(Dos, UnreadableDirectoryListsAsEmpty) {
  fs::create_directory(c_ / "locked");
  write_file(c_ / "locked" / "secret.txt", "s");
  chmod((c_ / "locked").c_str(), 0311);
  chmod(base_.c_str(), 0755);
  chmod(c_.c_str(), 0755);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (getuid() == 0 && setuid(65534) != 0) _exit(77);  // root reads everything
    pc::dos_configure(c_, {}, c_);
    if (pc::int21_chdir("LOCKED") || pc::dos_error() != pc::kDosAccessDenied) _exit(11);
    pc::FindData dta;
    if (!pc::int21_find_first("LOCKED\\*.*", 0x10, &dta) || std::string(dta.name) != ".") _exit(12);
    if (!pc::int21_find_next(&dta) || std::string(dta.name) != "..") _exit(13);
    if (pc::int21_find_next(&dta) || pc::dos_error() != pc::kDosNoMoreFiles) _exit(14);
    uint16_t h;
    if (!pc::int21_open("LOCKED\\secret.txt", 0, &h)) _exit(15);  // by its exact name
    _exit(0);
  }
  int status;
  waitpid(pid, &status, 0);
  chmod((c_ / "locked").c_str(), 0755);  // so that its owner can remove it
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "root cannot become another user here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Dos, RenameAcrossHostFileSystems) {
  struct stat tmp_st, shm_st;
  if (stat("/dev/shm", &shm_st) != 0 || stat(c_.c_str(), &tmp_st) != 0 ||
      shm_st.st_dev == tmp_st.st_dev) {
    GTEST_SKIP() << "/dev/shm is not a file system of its own here";
  }
  char tmpl[] = "/dev/shm/dos_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::create_directory_symlink(tmpl, c_ / "shm");
  EXPECT_FALSE(pc::int21_rename("README.TXT", "SHM\\README.TXT"));
  EXPECT_EQ(pc::dos_error(), pc::kDosNotSameDevice);
  fs::remove_all(tmpl);
}

// A copy of "Long Name.text" into C:\dest keeps that host name and changes the
// destination only at its commit; whatever else ends the copy leaves what was
// there, and no temporary file. So it is with an unnamed file and with a hidden
// name, as on a file system that has no unnamed files.
TEST_F(Dos, CopyTakesTheNameOnlyWhenCommitted) {
  struct Case {
    const char* before;  // dest/"Long Name.text" before, "" for none
    bool commit;
    const char* meanwhile;  // written to that name between create and commit, or ""
    const char* after;      // its content afterwards, "" for none
    bool committed;
  };
  const Case cases[] = {
      {"", true, "", "long", true},        {"", false, "", "", false},
      {"old", true, "", "long", true},     {"old", false, "", "old", false},
      {"", true, "other", "other", false},
  };
  const fs::path dest = c_ / "dest", target = dest / "Long Name.text";
  for (const bool unnamed : {true, false}) {
    pc::dosfs::set_staged_unnamed(unnamed);
    for (const Case& c : cases) {
      fs::remove_all(dest);
      fs::create_directory(dest);
      if (*c.before) write_file(target, c.before);
      uint16_t src, copy;
      ASSERT_TRUE(pc::int21_open("Long Name.text", 0, &src));
      char short_name[13];
      bool exists = false;
      ASSERT_TRUE(pc::copy_target(src, "\\dest\\", short_name, &exists));
      EXPECT_STREQ(short_name, "LONG_N~1.TEX");
      EXPECT_EQ(exists, *c.before != 0);
      ASSERT_TRUE(pc::copy_create(src, "\\dest\\", exists, &copy));
      uint32_t got = 0, put = 0;
      char buf[64];
      ASSERT_TRUE(pc::copy_block(src, copy, buf, sizeof buf, &got, &put));
      EXPECT_EQ(put, 4u);
      if (*c.meanwhile) write_file(target, c.meanwhile);
      if (c.commit) {
        EXPECT_EQ(pc::copy_commit(copy), c.committed) << c.before << c.meanwhile << unnamed;
      } else {
        EXPECT_TRUE(pc::int21_close(copy));
      }
      pc::int21_close(src);
      pc::copy_end();
      EXPECT_EQ(fs::exists(target) ? read_file(target) : "", c.after)
          << c.before << c.commit << unnamed;
      EXPECT_EQ(std::distance(fs::directory_iterator(dest), {}), *c.after ? 1 : 0) << unnamed;
    }
  }
  pc::dosfs::set_staged_unnamed(true);
  // A read-only file is not replaced; a link is followed to the file it names.
  fs::remove_all(dest);
  fs::create_directory(dest);
  write_file(c_ / "linked.txt", "before");
  fs::create_symlink(c_ / "linked.txt", target);
  uint16_t src, copy;
  ASSERT_TRUE(pc::int21_open("Long Name.text", 0, &src));
  ASSERT_TRUE(pc::copy_create(src, "\\dest", true, &copy));
  uint32_t got = 0, put = 0;
  char buf[64];
  ASSERT_TRUE(pc::copy_block(src, copy, buf, sizeof buf, &got, &put));
  ASSERT_TRUE(pc::copy_commit(copy));
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(read_file(c_ / "linked.txt"), "long");
  pc::int21_close(src);
  ASSERT_TRUE(pc::int21_open("ro.txt", 0, &src));
  EXPECT_FALSE(pc::copy_create(src, "\\", true, &copy));  // onto itself, read-only
  EXPECT_EQ(pc::dos_error(), pc::kDosAccessDenied);
  pc::int21_close(src);
}

// A kill in the middle of a copy's bytes, or at the last moment before the copy
// takes its name, leaves the destination as it was: the old file or none, and
// nothing hidden beside it.
TEST_F(Dos, KilledCopyLeavesTheDestinationAsItWas) {
  const fs::path dest = c_ / "dest", target = dest / "big.bin";
  fs::create_directory(dest);
  const int probe = open(dest.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
  close(probe);
  write_file(c_ / "big.bin", std::string(3 << 20, 'n'));
  for (const char* before : {"", "old"}) {
    for (const bool at_commit : {false, true}) {
      fs::remove_all(dest);
      fs::create_directory(dest);
      if (*before) write_file(target, before);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        uint16_t src, copy;
        char short_name[13];
        bool exists = false;
        static char buf[1 << 20];
        uint32_t got = 0, put = 0;
        if (!pc::int21_open("big.bin", 0, &src) ||
            !pc::copy_target(src, "\\dest", short_name, &exists) ||
            !pc::copy_create(src, "\\dest", exists, &copy) ||
            !pc::copy_block(src, copy, buf, sizeof buf, &got, &put) || put != sizeof buf) {
          _exit(1);
        }
        if (at_commit) {
          while (pc::copy_block(src, copy, buf, sizeof buf, &got, &put) && got > 0) {
          }
          pc::dosfs::set_staged_commit_hook([] { raise(SIGKILL); });
          pc::copy_commit(copy);
        }
        raise(SIGKILL);
        _exit(2);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(dest)) left.push_back(e.path().filename());
      EXPECT_EQ(left, *before ? std::vector<std::string>{"big.bin"} : std::vector<std::string>{})
          << before << at_commit;
      if (*before) {
        EXPECT_EQ(read_file(target), before);
      }
    }
  }
}

// A relative destination is taken from the current directory of each copy:
// the same text after a change of directory is another directory.
TEST_F(Dos, CopyDestinationFollowsTheCurrentDirectory) {
  fs::create_directories(c_ / "one" / "sub");
  fs::create_directories(c_ / "two" / "sub");
  auto copy_to = [&](const char* dir) {
    uint16_t src, copy;
    char short_name[13];
    bool exists = false;
    ASSERT_TRUE(pc::int21_open("\\Long Name.text", 0, &src));
    ASSERT_TRUE(pc::copy_target(src, dir, short_name, &exists));
    ASSERT_TRUE(pc::copy_create(src, dir, exists, &copy));
    uint32_t got = 0, put = 0;
    char buf[64];
    ASSERT_TRUE(pc::copy_block(src, copy, buf, sizeof buf, &got, &put));
    ASSERT_TRUE(pc::copy_commit(copy));
    pc::int21_close(src);
  };
  ASSERT_TRUE(pc::int21_chdir("\\ONE"));
  copy_to("SUB");
  ASSERT_TRUE(pc::int21_chdir("\\TWO"));
  copy_to("SUB");
  ASSERT_TRUE(pc::int21_chdir("\\"));
  EXPECT_EQ(read_file(c_ / "one" / "sub" / "Long Name.text"), "long");
  EXPECT_EQ(read_file(c_ / "two" / "sub" / "Long Name.text"), "long");
}

TEST_F(Dos, FreeSpaceOfMappedDrivesOnly) {
  uint32_t free_bytes = 0;
  EXPECT_TRUE(pc::int21_free_space(0, &free_bytes));
  EXPECT_TRUE(pc::int21_free_space(4, &free_bytes));   // D:
  EXPECT_FALSE(pc::int21_free_space(5, &free_bytes));  // E:
  EXPECT_EQ(pc::dos_error(), pc::kDosInvalidDrive);
  pc::dos_configure(c_, {{'D', base_ / "missing"}}, c_);
  EXPECT_FALSE(pc::int21_free_space(4, &free_bytes));
}

}  // namespace
