// The settings record's built-in image, the settings path from QUILDATA, and
// loading and saving the file through DOS.
#include "start/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_host.h"
#include "platform/environment.h"
#include "platform/video.h"
#include "screen/screen_writer.h"
#include "state/program_state.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const SettingsRecord& r) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  return std::vector<uint8_t>(p, p + sizeof r);
}

// The defaults, byte for byte, as a file of them holds them.
TEST(SettingsRecord, DefaultImage) {
  std::vector<uint8_t> want(316, 0);
  auto put = [&](int at, std::initializer_list<uint8_t> v) {
    for (uint8_t b : v) want[size_t(at++)] = b;
  };
  put(0x00, {0x07, 0x31, 0x1F, 0x6E, 0x09, 1, 0, 0});
  put(0x08, {'*', '.', '*'});
  put(0x4C, {0x07});
  put(0x51, {'+', '+', '+', '+', '+', '|', '-', '+', '+', '+', '+', '#'});
  for (int at = 0x60; at < 0xB8; ++at) want[size_t(at)] = 0xFF;
  put(0x6B, {0x0C});
  put(0xB8, {0x42, 0x00});
  put(0xC0, {80});
  put(0xC6, {8, 0});
  put(0xCF, {66, 0, 8, 0, 58, 0, 1});
  put(0x12C, {80, 0, 132, 0, 1});
  put(0x138, {1});
  EXPECT_EQ(bytes_of(kDefaultSettings), want);
}

class SettingsPath : public ::testing::Test {
 protected:
  void TearDown() override {
    pc::process::set_environment({});
    video_segment = pc::kSegmentColour;
  }
  std::string path_for(const std::vector<std::string>& env, bool mono = false) {
    pc::process::set_environment(env);
    video_segment = mono ? pc::kSegmentMono : pc::kSegmentColour;
    std::memset(settings_path, 'x', sizeof settings_path);
    build_settings_path();
    return settings_path;
  }
};

TEST_F(SettingsPath, FromQuildata) {
  const std::string long_dir = "C:\\" + std::string(70, 'a');
  struct Case {
    std::vector<std::string> env;
    bool mono;
    std::string path;
  };
  const Case cases[] = {
      {{"PATH=/bin"}, false, "quil6.dat"},
      {{}, true, "quil6.mon"},
      {{"QUILDATA="}, false, "quil6.dat"},
      {{"QUILDATA=C:\\CFG"}, false, "C:\\CFG\\quil6.dat"},
      {{"QUILDATA=C:\\CFG\\"}, false, "C:\\CFG\\quil6.dat"},
      {{"QUILDATA=C:\\CFG"}, true, "C:\\CFG\\quil6.mon"},
      {{"QUILDATA=/home/me/cfg/"}, false, "/home/me/cfg/quil6.dat"},
      {{"QUILDATA=/home/me/cfg"}, false, "/home/me/cfg\\quil6.dat"},
      {{"QUILDATA=C:\\CFG\x01"}, false, "C:\\CFG\\quil6.dat"},
      {{"QUILDATA=" + long_dir}, false, long_dir.substr(0, 65) + "\\quil6.dat"},
      // Not anchored to a variable's start: the first occurrence anywhere wins.
      {{"MYQUILDATA=D:\\MINE", "QUILDATA=C:\\CFG"}, false, "D:\\MINE\\quil6.dat"},
      {{"NOTE=see QUILDATA=E:\\X", "QUILDATA=C:\\CFG"}, false, "E:\\X\\quil6.dat"},
      // Case matters; a name that ends its string has no value.
      {{"quildata=C:\\CFG"}, false, "quil6.dat"},
      {{"NOTE=QUILDATA", "X=C:\\CFG"}, false, "quil6.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_for(c.env, c.mono), c.path) << (c.env.empty() ? "" : c.env[0]);
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quil_settings_XXXXXX";
    dir_ = mkdtemp(tmpl);
    pc::dos_configure(dir_, {}, dir_);
    std::strcpy(settings_path, "C:\\quil6.dat");
    settings = kDefaultSettings;
    settings.sound_off = 1;
    settings_save_failed = 0;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string host(const char* name) const { return dir_ + "/" + name; }
  void write_file(const char* name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(host(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::vector<uint8_t> read_file(const char* name) const {
    std::ifstream in(host(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

TEST_F(SettingsFile, ShortFileReplacesOnlyItsBytesLongFileOnlyTheRecord) {
  write_file("quil6.dat", {0x1E, 0x2F, 0x3A});
  load_settings();
  std::vector<uint8_t> want = bytes_of(kDefaultSettings);
  want[0] = 0x1E;
  want[1] = 0x2F;
  want[2] = 0x3A;
  want[0x5F] = 1;  // sound_off as set before loading
  EXPECT_EQ(bytes_of(settings), want);

  std::vector<uint8_t> big(400, 0x05);
  write_file("quil6.dat", big);
  settings = kDefaultSettings;
  load_settings();
  EXPECT_EQ(bytes_of(settings), std::vector<uint8_t>(316, 0x05));
}

TEST_F(SettingsFile, MissingFileKeepsDefaults) {
  load_settings();
  SettingsRecord want = kDefaultSettings;
  want.sound_off = 1;
  EXPECT_EQ(bytes_of(settings), bytes_of(want));
}

TEST_F(SettingsFile, SaveWritesTheWholeRecordWithItsReferences) {
  write_file("quil6.dat", std::vector<uint8_t>(1000, 0xAB));
  settings.printer_port = 1;
  settings.sort_mode = 1;
  settings.color_today = 0x0C;
  save_settings();
  EXPECT_EQ(settings_save_failed, 0);
  const std::vector<uint8_t> file = read_file("quil6.dat");
  ASSERT_EQ(file.size(), 316u);
  EXPECT_EQ(file, bytes_of(settings));
  EXPECT_EQ(file[0x135] | file[0x136] << 8, 0xE1F0);
  EXPECT_EQ(file[0xCD] | file[0xCE] << 8, 0xE6E5);
  EXPECT_EQ(file[0x04], 0x0C);

  // What was saved comes back whole.
  const std::vector<uint8_t> saved = bytes_of(settings);
  settings = kDefaultSettings;
  load_settings();
  EXPECT_EQ(bytes_of(settings), saved);
}

TEST_F(SettingsFile, SaveIntoAMissingDirectoryFailsAndWritesNothing) {
  std::strcpy(settings_path, "C:\\NODIR\\quil6.dat");
  save_settings();
  EXPECT_EQ(settings_save_failed, 1);
  EXPECT_FALSE(fs::exists(host("NODIR")));
}

}  // namespace
