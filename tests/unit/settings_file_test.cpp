// The settings record's built-in image, the settings path from QUILDATA, and
// loading and saving the file through DOS.
#include "start/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/environment.h"
#include "platform/staged_file.h"
#include "platform/user_files.h"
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

// Sets the host variables that name the user's settings directory for one
// test (unset when null) and puts back what was there.
class HostVars {
 public:
  HostVars(const char* home, const char* xdg) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    set("HOME", home);
    set("XDG_CONFIG_HOME", xdg);
  }
  ~HostVars() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  static void set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string backslashed(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

class SettingsPath : public ::testing::Test {
 protected:
  void TearDown() override {
    pc::process::set_environment({});
    video_segment = pc::kSegmentColour;
  }
  HostVars no_user_dir_{nullptr, nullptr};
  std::string path_for(const std::vector<std::string>& env, bool mono = false) {
    pc::process::set_environment(env);
    video_segment = mono ? pc::kSegmentMono : pc::kSegmentColour;
    std::memset(settings_path, 'x', sizeof settings_path);
    build_settings_path();
    return settings_path;
  }
};

TEST_F(SettingsPath, FromQuildata) {
  const std::string long_dir = "C:\\" + std::string(150, 'a');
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
      {{"QUILDATA=" + long_dir}, false, long_dir + "\\quil6.dat"},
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
    use_quildata("C:\\");
    settings = kDefaultSettings;
    settings.sound_off = 1;
    settings_save_failed = 0;
  }
  void TearDown() override {
    pc::process::set_environment({});
    fs::remove_all(dir_);
  }
  static void use_quildata(const std::string& value) {
    pc::process::set_environment({"QUILDATA=" + value});
    build_settings_path();
  }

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
  use_quildata("C:\\NODIR");
  save_settings();
  EXPECT_EQ(settings_save_failed, 1);
  EXPECT_FALSE(fs::exists(host("NODIR")));
}

// A write that fails (a full disk) leaves the old file as it was and no
// temporary file beside it; the next save that can write replaces it whole.
TEST_F(SettingsFile, FailedWriteKeepsTheOldFile) {
  const std::vector<uint8_t> old(316, 0x5A);
  write_file("quil6.dat", old);
  settings.color_normal = 0x1E;
  pc::set_replace_write_fault(ENOSPC);
  save_settings();
  pc::set_replace_write_fault(0);
  EXPECT_EQ(settings_save_failed, 1);
  EXPECT_EQ(pc::dos_error(), pc::kDosDiskFull);
  EXPECT_EQ(read_file("quil6.dat"), old);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.exists();
  EXPECT_EQ(entries, 1) << "a temporary file was left";

  settings_save_failed = 0;
  save_settings();
  EXPECT_EQ(settings_save_failed, 0);
  EXPECT_EQ(read_file("quil6.dat"), bytes_of(settings));
}

// A kill at the last moment of a save, the new record written, leaves the old
// file as it was, or none, and nothing hidden beside it.
TEST_F(SettingsFile, KilledSaveLeavesTheOldFileOrNone) {
  const int probe = open(dir_.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
  close(probe);
  const std::vector<uint8_t> old(316, 0x5A);
  for (const bool before : {false, true}) {
    if (before) write_file("quil6.dat", old);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      pc::dosfs::set_staged_commit_hook([] { raise(SIGKILL); });
      save_settings();
      _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ran to its end";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename());
    EXPECT_EQ(left, before ? std::vector<std::string>{"quil6.dat"} : std::vector<std::string>{});
    if (before) {
      EXPECT_EQ(read_file("quil6.dat"), old);
    }
  }
}

// A settings file that is a symbolic link (into a dotfiles directory) stays a
// link: the file it names gets the new record.
TEST_F(SettingsFile, SaveThroughALinkKeepsTheLink) {
  fs::create_directories(dir_ + "/dotfiles");
  write_file("dotfiles/quil6.dat", std::vector<uint8_t>(316, 0x5A));
  fs::create_symlink("dotfiles/quil6.dat", host("quil6.dat"));
  save_settings();
  EXPECT_EQ(settings_save_failed, 0);
  EXPECT_TRUE(fs::is_symlink(host("quil6.dat")));
  EXPECT_EQ(read_file("dotfiles/quil6.dat"), bytes_of(settings));
}

// --- Files and links that other users can plant ----------------------------------

constexpr uid_t kOtherUser = 65534;

// In a sticky directory that everyone may write (as the system's temporary
// directory is), the user's own settings file and own link to an own file are
// read and saved as anywhere else.
TEST_F(SettingsFile, OwnFileAndOwnLinkInASharedDirectory) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "own link" : "own file");
    fs::remove_all(dir_ + "/shared");
    fs::create_directories(dir_ + "/shared");
    fs::create_directories(dir_ + "/mine");
    chmod((dir_ + "/shared").c_str(), 01777);
    SettingsRecord old = kDefaultSettings;
    old.color_normal = 0x1E;
    write_file(link ? "mine/quil6.dat" : "shared/quil6.dat", bytes_of(old));
    if (link) fs::create_symlink(dir_ + "/mine/quil6.dat", dir_ + "/shared/quil6.dat");
    use_quildata(dir_ + "/shared");
    load_settings();
    EXPECT_EQ(settings.color_normal, 0x1E);
    settings.color_normal = 0x2F;
    save_settings();
    EXPECT_EQ(settings_save_failed, 0);
    EXPECT_EQ(read_file(link ? "mine/quil6.dat" : "shared/quil6.dat"), bytes_of(settings));
    EXPECT_EQ(fs::is_symlink(dir_ + "/shared/quil6.dat"), link);
  }
}

// Another user's link or file: a link is followed only when it and its file
// are the user's own, and another user's file is taken only from a directory
// no one else can write. Otherwise nothing is read (the defaults stand), the
// save writes nothing anywhere and says why. Also for the file an earlier
// version left in the start directory.
TEST_F(SettingsFile, OthersLinksAndFilesAreNotTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user can be made only as root";
  struct Case {
    const char* what;
    const char* dir;     // the settings directory (or start directory), below dir_
    mode_t dir_mode;     // 01777 a shared directory; 0755 the user's own
    bool link;           // quil6.dat is a link to mine/target, else a file
    uid_t link_owner;    // of the link
    uid_t file_owner;    // of the file (the link's target)
    bool legacy;         // QUILDATA unset: the file is the start directory's old one
    const char* reason;  // why the save fails, nullptr when it is trusted
  };
  const Case cases[] = {
      {"planted link", "shared", 01777, true, kOtherUser, 0, false, "a link of another user"},
      {"own link to another's file", "shared", 01777, true, 0, kOtherUser, false,
       "a link to another user's file"},
      {"another's file, shared directory", "shared", 01777, false, 0, kOtherUser, false,
       "another user's file in a shared directory"},
      {"another's file, own directory", "own", 0755, false, 0, kOtherUser, false, nullptr},
      {"another's old file in a shared start directory", "shared", 01777, false, 0, kOtherUser,
       true, nullptr},
  };
  const SettingsRecord planted = [] {
    SettingsRecord r = kDefaultSettings;
    r.color_normal = 0x1E;
    return r;
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* d : {"shared", "own", "mine", "home"}) fs::remove_all(dir_ + "/" + d);
    fs::create_directories(dir_ + "/" + c.dir);
    fs::create_directories(dir_ + "/mine");
    chmod((dir_ + "/" + c.dir).c_str(), c.dir_mode);
    const std::string name = std::string(c.dir) + "/quil6.dat";
    const std::string file = c.link ? "mine/target" : name;
    write_file(file.c_str(), bytes_of(planted));
    chmod(host(file.c_str()).c_str(), 0600);
    ASSERT_EQ(chown(host(file.c_str()).c_str(), c.file_owner, c.file_owner), 0);
    if (c.link) {
      fs::create_symlink(dir_ + "/mine/target", host(name.c_str()));
      ASSERT_EQ(lchown(host(name.c_str()).c_str(), c.link_owner, c.link_owner), 0);
    }
    HostVars vars((dir_ + "/home").c_str(), nullptr);
    pc::dos_configure(dir_, {}, dir_ + "/" + c.dir);
    if (c.legacy) {
      pc::process::set_environment({});
      build_settings_path();
    } else {
      use_quildata(std::string("C:\\") + c.dir);
    }
    settings = kDefaultSettings;
    load_settings();
    const bool trusted = c.reason == nullptr && !c.legacy;
    EXPECT_EQ(settings.color_normal, trusted ? 0x1E : 0x07);

    settings.color_normal = 0x2F;
    settings_save_failed = 0;
    save_settings();
    EXPECT_EQ(settings_save_failed, c.reason ? 1 : 0);
    if (c.reason) {
      EXPECT_STREQ(pc::user_file_failure(), c.reason);
    }
    EXPECT_EQ(read_file(file.c_str()),
              c.reason || c.legacy ? bytes_of(planted) : bytes_of(settings));
    struct stat st {};
    ASSERT_EQ(stat(host(file.c_str()).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.file_owner);
    EXPECT_EQ(fs::is_symlink(host(name.c_str())), c.link);
    if (c.legacy) {
      EXPECT_EQ(read_file("home/.config/quillmate/quil6.dat"), bytes_of(settings));
    }
  }
}

// Where the file lands for each environment: QUILDATA of any length as it is;
// unset, the user's settings directory (made for the user alone at the first
// save); set but empty, or with no home known, the start directory.
TEST_F(SettingsFile, LandsWhereTheEnvironmentSays) {
  const std::string deep =
      std::string(49, 'a') + "/" + std::string(48, 'b') + "/" + std::string(48, 'c');
  fs::create_directories(dir_ + "/" + deep);
  fs::create_directories(dir_ + "/home");
  fs::create_directories(dir_ + "/work");
  const std::string quildata150 = "QUILDATA=C:\\" + backslashed(deep);
  ASSERT_EQ(quildata150.size(), 9u + 150u);
  const std::string home = dir_ + "/home", xdg = dir_ + "/xdg";
  struct Case {
    std::string what;
    std::vector<std::string> env;
    const char* home;
    const char* xdg;
    std::string file;            // below dir_
    std::string made;            // a directory the save made, below dir_
    std::string start = "work";  // below dir_
  };
  const Case cases[] = {
      {"150 characters", {quildata150}, home.c_str(), xdg.c_str(), deep + "/quil6.dat", ""},
      {"XDG_CONFIG_HOME", {}, home.c_str(), xdg.c_str(), "xdg/quillmate/quil6.dat", "xdg"},
      {"HOME alone", {}, home.c_str(), nullptr, "home/.config/quillmate/quil6.dat", "home/.config"},
      {"relative XDG_CONFIG_HOME",
       {},
       home.c_str(),
       "cfg",
       "home/.config/quillmate/quil6.dat",
       "home/.config/quillmate"},
      {"no home", {}, nullptr, nullptr, "work/quil6.dat", ""},
      {"QUILDATA empty", {"QUILDATA="}, home.c_str(), xdg.c_str(), "work/quil6.dat", ""},
      // Started too deep for DOS's paths, on a drive of its own: a host path is
      // still the host's.
      {"host path, started deep",
       {"QUILDATA=" + home},
       home.c_str(),
       xdg.c_str(),
       "home/quil6.dat",
       "",
       deep},
      {"host path in '\\', started deep",
       {"QUILDATA=" + backslashed(home)},
       home.c_str(),
       xdg.c_str(),
       "home/quil6.dat",
       "",
       deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ + "/xdg");
    fs::remove_all(dir_ + "/home/.config");
    HostVars vars(c.home, c.xdg);
    pc::process::set_environment(c.env);
    pc::dos_configure(dir_, {}, dir_ + "/" + c.start);
    build_settings_path();
    EXPECT_EQ(std::string(settings_host_path), dir_ + "/" + c.file);
    settings.color_today = 0x0C;
    settings_save_failed = 0;
    save_settings();
    EXPECT_EQ(settings_save_failed, 0);
    EXPECT_EQ(fs::file_size(dir_ + "/" + c.file), 316u);
    if (!c.made.empty()) {
      struct stat st {};
      ASSERT_EQ(stat((dir_ + "/" + c.made).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.made;
    }
    settings = kDefaultSettings;
    load_settings();
    EXPECT_EQ(settings.color_today, 0x0C);
    fs::remove(dir_ + "/" + c.file);
  }
  pc::process::set_environment({});
}

// The user's directory has no file yet: the one an earlier version left in the
// start directory is read, the save goes to the user's directory, and from then
// on that one is read.
TEST_F(SettingsFile, OldStartDirectoryFileIsReadUntilTheFirstSave) {
  fs::create_directories(dir_ + "/work");
  HostVars vars((dir_ + "/home").c_str(), nullptr);
  pc::process::set_environment({});
  pc::dos_configure(dir_, {}, dir_ + "/work");
  SettingsRecord old = kDefaultSettings;
  old.color_normal = 0x1E;
  write_file("work/quil6.dat", bytes_of(old));
  build_settings_path();
  load_settings();
  EXPECT_EQ(settings.color_normal, 0x1E);

  settings.color_normal = 0x2F;
  save_settings();
  EXPECT_EQ(settings_save_failed, 0);
  EXPECT_EQ(read_file("home/.config/quillmate/quil6.dat"), bytes_of(settings));
  EXPECT_EQ(read_file("work/quil6.dat"), bytes_of(old)) << "the old file is left alone";

  settings = kDefaultSettings;
  load_settings();
  EXPECT_EQ(settings.color_normal, 0x2F);
}

}  // namespace
