// Host files named on the command line: inputs bound to a DOS name (a path,
// standard input, a pipe read again), the batch output, and the path checks.
#include "platform/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_host.h"

namespace fs = std::filesystem;

namespace {

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quil_hf_" + std::to_string(getpid()));
    fs::create_directories(root_ / "elsewhere");
    pc::dos_configure((root_ / "elsewhere").string(), {}, (root_ / "elsewhere").string());
  }
  void TearDown() override {
    pc::unbind_input();
    fs::remove_all(root_);
  }
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream((root_ / name).string(), std::ios::binary) << text;
    return (root_ / name).string();
  }
  // All of a DOS name's bytes, through a fresh open.
  static bool Read(const std::string& name, std::string* out) {
    uint16_t h = 0;
    if (!pc::int21_open(name.c_str(), 0, &h)) return false;
    out->clear();
    char buf[7];
    for (uint32_t done = 0; pc::int21_read(h, buf, sizeof buf, &done) && done > 0;) {
      out->append(buf, done);
    }
    return pc::int21_close(h);
  }
  // Standard input is `fd` while `body` runs.
  template <typename F>
  static void WithStdin(int fd, F body) {
    const int saved = dup(0);
    dup2(fd, 0);
    close(fd);
    body();
    dup2(saved, 0);
    close(saved);
  }
  fs::path root_;
};

TEST_F(HostFiles, FileBoundToItsShortNameOutsideEveryDrive) {
  const std::string path = file("Meeting notes.text", "one\ntwo\n");
  std::string name, reason, got;
  ASSERT_TRUE(pc::bind_input_file(path, true, &name, &reason)) << reason;
  EXPECT_EQ(name, "MEETIN~1.TEX");
  for (int i = 0; i < 2; ++i) {  // every open reads from the start
    ASSERT_TRUE(Read(name, &got));
    EXPECT_EQ(got, "one\ntwo\n");
  }
  char host[512];
  ASSERT_TRUE(pc::host_path(name.c_str(), host, sizeof host));
  EXPECT_EQ(std::string(host), path);
  // Its own stamp: the file's modification time, not the clock's.
  struct tm old {};
  old.tm_year = 101;
  old.tm_mon = 1;
  old.tm_mday = 3;
  old.tm_hour = 12;
  old.tm_isdst = -1;
  const timespec times[2] = {{0, UTIME_OMIT}, {mktime(&old), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  uint16_t h, t, d;
  ASSERT_TRUE(pc::int21_open(name.c_str(), 0, &h));
  ASSERT_TRUE(pc::int21_get_file_time(h, &t, &d));
  pc::int21_close(h);
  EXPECT_EQ(d, (21 << 9) | (2 << 5) | 3);
  // Gone with the binding: the name means a file of the current directory again.
  pc::unbind_input();
  EXPECT_FALSE(Read(name, &got));
  EXPECT_EQ(pc::dos_error(), pc::kDosFileNotFound);
}

TEST_F(HostFiles, StandardInputFromAPipe) {
  for (const bool rereadable : {false, true}) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], "piped\n", 6), 6);
    close(p[1]);
    WithStdin(p[0], [&] {
      std::string reason, got;
      ASSERT_TRUE(pc::bind_standard_input("STDIN", rereadable, &reason)) << reason;
      ASSERT_TRUE(Read("stdin", &got));
      EXPECT_EQ(got, "piped\n");
      // A pipe is read once unless it was kept for reading again.
      EXPECT_EQ(Read("STDIN", &got), rereadable) << rereadable;
      if (rereadable) {
        EXPECT_EQ(got, "piped\n");
      }
    });
  }
  // Its date is the time it is read.
  WithStdin(open("/dev/null", O_RDONLY), [&] {
    std::string reason;
    ASSERT_TRUE(pc::bind_standard_input("STDIN", false, &reason));
    uint16_t h, t, d;
    ASSERT_TRUE(pc::int21_open("STDIN", 0, &h));
    ASSERT_TRUE(pc::int21_get_file_time(h, &t, &d));
    pc::int21_close(h);
    pc::DosDate today;
    pc::int21_get_date(&today);
    EXPECT_EQ(d, uint16_t(((today.year - 1980) << 9) | (today.month << 5) | today.day));
  });
}

TEST_F(HostFiles, InputsThatCannotBeRead) {
  const std::string fifo = (root_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {(root_ / "missing").string(), "No such file or directory"},
      {root_.string(), "Is a directory"},
      {root_.string() + "/", "Is a directory"},
  };
  for (const auto& [path, why] : cases) {
    std::string name, reason;
    EXPECT_FALSE(pc::bind_input_file(path, false, &name, &reason)) << path;
    EXPECT_EQ(reason, why) << path;
  }
  // A FIFO with no writer does not hang: it is empty.
  std::string name, reason, got = "x";
  ASSERT_TRUE(pc::bind_input_file(fifo, false, &name, &reason)) << reason;
  ASSERT_TRUE(Read(name, &got));
  EXPECT_EQ(got, "");
}

TEST_F(HostFiles, OutputAndPathChecks) {
  const std::string path = file("OUT.PRN", "old contents");
  uint16_t h = 0;
  std::string reason;
  ASSERT_TRUE(pc::open_output(path, &h, &reason)) << reason;
  uint32_t done = 0;
  ASSERT_TRUE(pc::int21_write(h, "new", 3, &done));
  ASSERT_TRUE(pc::int21_close(h));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_FALSE(pc::open_output((root_ / "no" / "dir").string(), &h, &reason));
  EXPECT_EQ(reason, "No such file or directory");

  EXPECT_TRUE(pc::same_host_file(path, (root_ / "elsewhere" / ".." / "OUT.PRN").string()));
  EXPECT_FALSE(pc::same_host_file(path, file("OTHER", "")));
  EXPECT_TRUE(pc::is_host_directory(root_.string(), &reason));
  EXPECT_FALSE(pc::is_host_directory(path, &reason));
  EXPECT_EQ(reason, "Not a directory");
  EXPECT_FALSE(pc::is_host_directory((root_ / "missing").string(), &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
