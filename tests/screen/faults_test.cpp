// Faults from outside the program: a printer command that dies in the middle
// of a job, writes that fail, files and directories that vanish or shrink
// under the program, and a settings file that cannot be written at the exit.
// Each is checked on the screen and on disk: a clear message or the error
// tone, nothing lost, and the program still answering.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "state/settings_record.h"

namespace {

using pc::headless::Event;
using scenario::Result;
using scenario::Screen;
using scenario::Script;
using scenario::slurp;
using scenario::TempDir;

namespace fs = std::filesystem;

constexpr uint16_t kErrorNote1 = 3376;  // the first note of the error beep
constexpr const char* kNotReady = " Printer not ready. Press a key";

int error_beeps(const Result& r) {
  int n = 0;
  for (const auto& note : r.notes) n += note.divisor == kErrorNote1;
  return n;
}

// The file list is back and waiting: its status line and menu bar stand.
bool home_screen(const Screen& s) {
  return s.text(24, 0, 7) == "\xBA Pmode:" && s.text(3, 18, 21) == "View";
}

// The screen's text at (row, col), as long as `expected`.
std::string shown_at(const Screen& s, int row, int col, const std::string& expected) {
  return s.text(row, col, col + int(expected.size()) - 1);
}

// Numbered lines of text, `bytes` long at least.
std::string lines(size_t bytes) {
  std::string s;
  char b[64];
  for (int i = 1; s.size() < bytes; ++i) {
    snprintf(b, sizeof b, "line %06d of a file that is printed or viewed\n", i);
    s += b;
  }
  return s;
}

// C: is `root`; the settings (no title pause) are on E:, the printer output in
// `out`, outside both.
struct Bench {
  TempDir root, cfg, out;
  Bench() { scenario::write_quiet_settings(cfg.path()); }
  std::string at(const std::string& rel) const { return root.path() + "/" + rel; }
  std::string printed() const { return slurp(out.path() + "/lpt1.prn"); }
  Script script(const std::string& start = "") const {
    Script s(root.path(), start.empty() ? "" : at(start));
    s.drive('E', cfg.path()).env("QUILDATA=E:\\").env("QUILLPT1=" + out.path() + "/lpt1.prn");
    return s;
  }
};

// The screen at the next poll or pause, not only at an idle: what a notice
// shows during its timed pause.
Script& capture_now(Script& s) {
  Event e{};
  e.kind = Event::kCapture;
  e.eager = true;
  return s.event(e);
}

// --- The printer --------------------------------------------------------------

// A command that stops reading, or never starts to, in the middle of a job
// bigger than a pipe holds: no death by SIGPIPE, the message, the list back.
TEST(PrinterFault, CommandDiesInTheMiddleOfAJob) {
  const char* commands[] = {"|head -c 100 >/dev/null", "|exit 1"};
  for (const char* command : commands) {
    Bench t;
    t.root.file("BIG.TXT", lines(1'000'000));
    Script s = t.script();
    s.env(std::string("QUILLPT1=") + command);
    const Result r = s.keys("pp\r").capture().keys("x").capture().run();
    ASSERT_FALSE(r.crashed) << command;
    ASSERT_EQ(r.shots.size(), 2u) << command;
    EXPECT_EQ(r.shots[0].text(2, 2, 32), kNotReady) << command << "\n" << r.shots[0].dump();
    EXPECT_GE(error_beeps(r), 1) << command;
    EXPECT_TRUE(home_screen(r.shots[1])) << command << "\n" << r.shots[1].dump();
    EXPECT_EQ(r.shots[1].text(2, 2, 32).find("Printer"), std::string::npos) << command;
  }
}

// A printer command that stops reading without exiting (here for five
// minutes): after a stall the write fails and the job ends with the printer
// message, as an off-line printer does on a PC, instead of freezing the program.
TEST(PrinterFault, CommandThatStopsReadingGivesUp) {
  Bench t;
  t.root.file("BIG.TXT", lines(1'000'000));
  Script s = t.script();
  s.env("QUILLPT1=|exec sleep 300").action([] { pc::printer_set_stall_limit_ms(1000); });
  const Result r = s.keys("pp\r").capture().keys("x").capture().run(120'000);
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(2, 2, 32), kNotReady) << r.shots[0].dump();
}

// The number a command writes to `file` as it starts, once it is there.
std::string pid_in(const std::string& file) {
  std::string pid;
  for (int i = 0; i < 500 && (pid = slurp(file)).empty(); ++i) usleep(10'000);
  return pid;
}

// Whether the process whose number is in `file` has ended: gone, or a zombie.
bool ended(const std::string& file) {
  const std::string pid = pid_in(file);
  if (pid.empty()) return false;
  std::ifstream stat("/proc/" + std::to_string(std::stoi(pid)) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

// A printer that takes nothing never holds up the Esc check: Esc while the job
// waits for it brings the abort question at once, over the job's status box,
// and Esc there ends the job with its command, the user's doing and no printer
// fault. So it does while a command that has its whole job does not end.
TEST(PrinterFault, EscWhileThePrinterWaits) {
  struct Case {
    const char* what;
    std::string file;
    const char* command;
  };
  const Case cases[] = {
      {"takes nothing", lines(1'000'000), "exec sleep 300"},
      {"does not end", "hello\n", "cat >/dev/null; exec sleep 300"},
  };
  for (const Case& c : cases) {
    Bench t;
    t.root.file("A.TXT", c.file);
    const std::string pid = t.out.path() + "/pid";
    Script s = t.script();
    s.env("QUILLPT1=|echo $$ >" + pid + "; " + c.command);
    // The Esc comes once the command runs.
    s.keys("pp\r").action([pid] { pid_in(pid); });
    const Result r = s.key(pc::kKeyEsc).capture().key(pc::kKeyEsc).capture().run();
    ASSERT_FALSE(r.crashed) << c.what << (r.timed_out ? ": waited for the printer" : "");
    ASSERT_EQ(r.shots.size(), 2u) << c.what;
    const Screen& question = r.shots[0];
    EXPECT_EQ(shown_at(question, 12, 10, "[Esc] Abort ALL"), "[Esc] Abort ALL") << c.what << "\n"
                                                                                << question.dump();
    if (c.file.size() > 65536) {
      EXPECT_EQ(shown_at(question, 2, 45, " Printing. Press [Esc] to abort"),
                " Printing. Press [Esc] to abort");
    }
    EXPECT_TRUE(home_screen(r.shots[1])) << c.what << "\n" << r.shots[1].dump();
    EXPECT_EQ(r.shots[1].text(2, 2, 32).find("Printer"), std::string::npos) << c.what;
    EXPECT_TRUE(ended(pid)) << c.what;
  }
}

// QUILLPT1 names a file that is also in the list: printing it would read what
// the job itself appends, for ever (here a 4 MB file-size limit would end it).
// The job refuses it instead.
TEST(PrinterFault, PrintingThePrintersOwnFileEnds) {
  Bench t;
  const std::string out = t.root.file("OUT.PRN", lines(2000));
  Script s = t.script();
  s.env("QUILLPT1=" + out).action([] {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    const rlimit limit{4 << 20, 4 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  const Result r = s.keys("pp\r").capture().run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_LT(fs::file_size(out), 100'000u);
  EXPECT_TRUE(home_screen(r.shots[0])) << r.shots[0].dump();
}

// A printer device that takes nothing (the disk behind it full).
TEST(PrinterFault, WritesToAFullDeviceFail) {
  Bench t;
  t.root.file("A.TXT", "hello\n");
  Script s = t.script();
  s.env("QUILLPT1=/dev/full");
  const Result r = s.keys("pp\r").capture().keys("x").capture().run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(2, 2, 32), kNotReady) << r.shots[0].dump();
  EXPECT_TRUE(home_screen(r.shots[1])) << r.shots[1].dump();
}

// The redirect file takes nothing: the job stops with the error tone, and the
// list comes back with nothing claimed.
TEST(PrinterFault, RedirectFileThatTakesNothing) {
  Bench t;
  t.root.file("A.TXT", lines(20'000));
  Script s = t.script();
  s.drive('F', "/dev");
  const Result r = s.keys("r").keys("F:\\FULL\r").capture().keys("y").capture().run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(3, 9, 38), " File Exist!  Overwrite? (y/n)") << r.shots[0].dump();
  EXPECT_GE(error_beeps(r), 1);
  EXPECT_TRUE(home_screen(r.shots[1])) << r.shots[1].dump();
}

// --- Files that vanish or shrink ----------------------------------------------

// Between the list and the viewer: gone, the viewer leaves at once; emptied, it
// says so. Either way the list comes back as it was.
TEST(FileFault, VanishesOrEmptiesBeforeTheViewer) {
  {
    Bench t;
    const std::string a = t.root.file("A.TXT", "alpha\n");
    t.root.file("B.TXT", "bravo\n");
    Script s = t.script();
    s.capture().action([a] { unlink(a.c_str()); }).keys("v").capture().keys("v").capture();
    const Result r = s.run();
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.shots.size(), 3u);
    EXPECT_EQ(r.shots[1].text(6, 17, 27), "[V]iew file") << r.shots[1].dump();
    EXPECT_EQ(r.shots[2].dump(), r.shots[0].dump());
  }
  {
    Bench t;
    const std::string a = t.root.file("A.TXT", lines(50'000));
    Script s = t.script();
    s.action([a] { truncate(a.c_str(), 0); }).keys("vv");
    const Result r = capture_now(s).capture().run();
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(r.shots[0].text(12, 35, 45), "EMPTY FILE!") << r.shots[0].dump();
    EXPECT_TRUE(home_screen(r.shots[1])) << r.shots[1].dump();
  }
}

// The file shrinks while it is viewed, far from its start: End and Home still
// end, the text stops where the data does, and Esc returns to the list.
TEST(FileFault, ShrinksWhileViewed) {
  Bench t;
  const std::string a = t.root.file("A.TXT", lines(300'000));
  Script s = t.script();
  s.keys("vv");
  for (int i = 0; i < 200; ++i) s.key(pc::kKeyPgDn);
  s.action([a] { truncate(a.c_str(), 1000); });
  s.key(pc::kKeyEnd).capture().key(pc::kKeyHome).capture().key(pc::kKeyEsc).capture();
  const Result r = s.run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(r.shots[0].text(24, 0, 7), "[~Esc~~]") << r.shots[0].dump();
  EXPECT_EQ(r.shots[1].text(0, 0, 15), "line 000001 of a") << r.shots[1].dump();
  EXPECT_TRUE(home_screen(r.shots[2])) << r.shots[2].dump();
}

// Gone between the list and the print job: the error tone, nothing printed,
// no printer message (the printer is fine).
TEST(FileFault, VanishesBeforeThePrintJob) {
  Bench t;
  const std::string a = t.root.file("A.TXT", "alpha\n");
  Script s = t.script();
  const Result r = s.action([a] { unlink(a.c_str()); }).keys("pp\r").capture().run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_GE(error_beeps(r), 1);
  EXPECT_EQ(t.printed(), "");
  EXPECT_TRUE(home_screen(r.shots[0])) << r.shots[0].dump();
  EXPECT_EQ(r.shots[0].text(2, 2, 32).find("Printer"), std::string::npos);
}

// Emptied while it prints: the job ends at the new end, the bytes printed are
// the file's first ones, and the list comes back.
TEST(FileFault, ShrinksWhilePrinted) {
  Bench full, cut;
  const std::string text = lines(2'000'000);
  full.root.file("A.TXT", text);
  const std::string a = cut.root.file("A.TXT", text);
  ASSERT_FALSE(full.script().keys("pp\r").run().crashed);
  // Keys typed during a job are read and dropped, one per poll: the file goes
  // once the job has been polled a while, so it has printed some of it.
  Script s = cut.script();
  s.keys("pp\r");
  for (int i = 0; i < 20; ++i) s.eager_key(pc::key_of_char('z'));
  const Result r = s.eager_action([a] { truncate(a.c_str(), 0); }).capture().run();
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_TRUE(home_screen(r.shots[0])) << r.shots[0].dump();
  const std::string all = full.printed(), part = cut.printed();
  ASSERT_GT(all.size(), 2'000'000u);
  EXPECT_LT(part.size(), all.size() / 2);
  const size_t first = part.size() < 3000 ? part.size() : 3000;
  EXPECT_GT(part.size(), 0u);
  EXPECT_EQ(part.substr(0, first), all.substr(0, first));
}

// --- The mouse on [Page Dn] -----------------------------------------------------

// A click on "[Page Dn]" (row 4, columns 1-11) turns one page, as the PgDn key
// does, however long the button stays down: the release comes after `polls`
// polls of a busy program, or at its first pause.
TEST(MouseFault, ClickOnPageDnTurnsOnePage) {
  Bench t;
  for (int i = 0; i < 400; ++i) {
    char name[16];
    snprintf(name, sizeof name, "F%03d.TXT", i);
    t.root.file(name, "x\n");
  }
  const Result key = t.script().key(pc::kKeyPgDn).capture().run();
  ASSERT_FALSE(key.crashed);
  ASSERT_EQ(key.shots.size(), 1u);
  const std::string second_page = key.shots[0].text(5, 1, 8);
  EXPECT_EQ(second_page, "F114.TXT");
  for (uint32_t polls : {50u, 300u, 1000u, 3001u}) {
    const Result click = t.script().patience(polls).click(4, 5).capture().run();
    ASSERT_FALSE(click.crashed) << polls;
    ASSERT_EQ(click.shots.size(), 1u) << polls;
    EXPECT_EQ(click.shots[0].text(5, 1, 8), second_page)
        << "button up after " << polls << " polls\n"
        << click.shots[0].dump();
  }
}

// --- A directory that vanishes --------------------------------------------------

// The listed directory is removed; Ctrl-R reads it again. The program must
// not hang or crash and must land on a directory that exists, listing it.
TEST(DirectoryFault, ListedDirectoryVanishes) {
  struct Case {
    const char* what;
    bool start_inside;  // the program started there (its start directory is gone too)
  };
  for (const Case& c : {Case{"entered from the root", false}, Case{"start directory", true}}) {
    Bench t;
    t.root.file("TOP.TXT", "top\n");
    t.root.file("SUB/INNER.TXT", "inner\n");
    const std::string sub = t.at("SUB");
    Script s = t.script(c.start_inside ? "SUB" : "");
    if (!c.start_inside) s.key(pc::kKeyEnter).keys("d");
    s.capture().action([sub] { fs::remove_all(sub); }).ctrl('r').capture();
    const Result r = s.run();
    ASSERT_FALSE(r.crashed) << c.what;
    ASSERT_EQ(r.shots.size(), 2u) << c.what;
    EXPECT_EQ(r.shots[0].text(0, 29, 34), "C:\\SUB") << c.what << "\n" << r.shots[0].dump();
    EXPECT_TRUE(home_screen(r.shots[1])) << c.what << "\n" << r.shots[1].dump();
    EXPECT_EQ(r.shots[1].text(0, 29, 32), "C:\\\xCD") << c.what << "\n" << r.shots[1].dump();
    EXPECT_EQ(r.shots[1].text(5, 1, 7), "TOP.TXT") << c.what << "\n" << r.shots[1].dump();
  }
}

// --- The settings file at the exit ---------------------------------------------

// The exit's message about the settings file: its text, with `why` on row 13
// (the host's reason; by default that the path is not there), and the host
// path wrapped over rows 14 to 16 inside the frame (columns 9 to 72).
void ExpectSettingsMessage(const Screen& m, const std::string& path, const std::string& what,
                           const std::string& why = "") {
  const std::string blank(60, ' ');
  const std::string message[] = {
      "Your SET QUILDATA=  statement is not set up correctly!",
      "Please read the manual page: man quillmate",
      "for easy instructions.",
      "Else your disk may be write-protected!",
      blank,
      why.empty() ? "Quillmate could not find the following path."
                  : ("Settings not saved: " + why + std::string(64 - 20 - why.size(), ' ')),
      "",
      "",
      "",
      "Press a key.",
  };
  for (int i = 0; i < 10; ++i) {
    if (i >= 6 && i <= 8) {
      const std::string part =
          path.size() > size_t(i - 6) * 64 ? path.substr(size_t(i - 6) * 64, 64) : "";
      EXPECT_EQ(m.text(8 + i, 9, 72), part + std::string(64 - part.size(), ' ')) << what << "\n"
                                                                                 << m.dump();
    } else {
      EXPECT_EQ(shown_at(m, 8 + i, 9, message[i]), message[i]) << what << "\n" << m.dump();
    }
  }
  for (int row = 8; row <= 17; ++row) {
    EXPECT_EQ(m.ch[row][7], 0xBA) << what << " row " << row;
    EXPECT_EQ(m.ch[row][73], 0xBA) << what << " row " << row;
    EXPECT_EQ(m.text(row, 74, 79), std::string(6, ' ')) << what << " row " << row;
  }
}

// QUILDATA names a directory that is not there (also a long one), goes
// through a file, or may not be written: the exit shows the message with the
// host path (and for a directory that is there, why the file could not be
// written), writes nothing anywhere, and ends with code 1.
TEST(SettingsFault, CannotBeWrittenAtTheExit) {
  const std::string long_name(150, 'q');
  struct Case {
    std::string quildata;
    std::string path_shown;  // below C:'s host directory
    bool read_only_dir;      // C:\RO exists without write permission (no such thing for root)
    std::string why;         // the reason on the message's row 13, "" for a path not found
  };
  const Case cases[] = {
      {"C:\\NOSUCH", "/NOSUCH/quil6.dat", false, ""},
      {"C:\\A.TXT", "/A.TXT/quil6.dat", false, ""},
      {"C:\\" + long_name, "/" + long_name + "/quil6.dat", false, ""},
      {"C:\\RO", "/RO/quil6.dat", true, "Permission denied"},
  };
  for (const Case& c : cases) {
    if (c.read_only_dir && geteuid() == 0) continue;
    TempDir root;
    root.file("A.TXT", "keep me\n");
    if (c.read_only_dir) chmod(root.mkdir("RO").c_str(), 0555);
    Script s(root.path());
    s.env("QUILDATA=" + c.quildata);
    // No settings file: the error tone, then the title screen waits for its key.
    // Each capture holds back the keys after it, which would otherwise go as
    // type-ahead into the pauses of the tones and be flushed.
    const Result r =
        s.capture().keys("x").capture().key(pc::kKeyEsc).keys("y").capture().keys("x").run();
    ASSERT_FALSE(r.crashed) << c.quildata;
    ASSERT_EQ(r.shots.size(), 3u) << c.quildata;
    EXPECT_EQ(r.shots[0].text(22, 55, 67), " Press a key ") << r.shots[0].dump();
    EXPECT_GE(error_beeps(r), 2) << "at the load and at the save";
    ExpectSettingsMessage(r.shots[2], fs::canonical(root.path()).string() + c.path_shown,
                          c.quildata, c.why);
    EXPECT_TRUE(r.quit) << c.quildata;
    EXPECT_EQ(r.exit_code, 1) << c.quildata;
    EXPECT_EQ(slurp(root.path() + "/A.TXT"), "keep me\n");
    int entries = 0;
    for (const auto& e : fs::recursive_directory_iterator(root.path())) entries += e.exists();
    EXPECT_EQ(entries, c.read_only_dir ? 2 : 1) << c.quildata << ": a file was created";
  }
}

// The disk under the settings file is full or read-only at the exit: the old
// 316 bytes stay as they were, no temporary file is left, the message names
// the file and the host's reason, and the exit code is 1.
TEST(SettingsFault, FullOrReadOnlyDiskKeepsTheOldFile) {
  for (const bool full : {true, false}) {
    const char* what = full ? "full" : "read-only";
    scenario::PrivateMount disk(64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    SettingsRecord old = kDefaultSettings;
    old.pause_at_title = 0;
    old.color_today = 0x0C;
    const std::string file = disk.path() + "/quil6.dat";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&old), sizeof old);
    ASSERT_TRUE(full ? disk.fill() : disk.make_read_only()) << what;
    TempDir root;
    Script s(root.path());
    s.drive('E', disk.path()).env("QUILDATA=E:\\");
    // Alt-F flips the cursor flash, so the record in memory differs from the file.
    const Result r = s.alt('f').key(pc::kKeyEsc).keys("y").capture().keys("x").run();
    ASSERT_FALSE(r.crashed) << what;
    ASSERT_EQ(r.shots.size(), 1u) << what << "\n" << r.last.dump();
    ExpectSettingsMessage(r.shots[0], fs::canonical(file).string(), what,
                          full ? "No space left on device" : "Read-only file system");
    EXPECT_TRUE(r.quit) << what;
    EXPECT_EQ(r.exit_code, 1) << what;
    EXPECT_EQ(slurp(file), std::string(reinterpret_cast<const char*>(&old), sizeof old)) << what;
    int entries = 0;
    for (const auto& e : fs::directory_iterator(disk.path()))
      entries += e.path().filename() != ".filler";
    EXPECT_EQ(entries, 1) << what << ": a temporary file was left";
  }
}

}  // namespace
