// The printer ports behind "LPT1" and "LPT2": pipes to commands, the default
// `lp` text job, paths, and how their failures reach the DOS calls.
#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/frontend.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // as the front end does
    char tmpl[] = "/tmp/printer_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    out_ = dir_ / "out.bin";
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
    unsetenv("QUILLPT1");
    unsetenv("QUILLPT2");
    pc::dos_configure(dir_, {}, dir_);
  }
  void TearDown() override {
    pc::dos_close_all();
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("QUILLPT1");
    unsetenv("QUILLPT2");
    fs::remove_all(dir_);
  }
  static bool put(uint16_t h, const std::string& bytes) {
    uint32_t done = 0;
    return pc::int21_write(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &done) &&
           done == bytes.size();
  }
  fs::path dir_, out_;
  std::string old_path_;
};

std::string all_bytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

TEST(PrinterNames, WhichPathsArePorts) {
  struct Row {
    const char* path;
    int port;
  };
  const Row rows[] = {
      {"Lpt1", 1},         {"LPT2", 2}, {"lpt1:", 1},    {"PRN", 1},   {"prn:", 1}, {"C:LPT2", 2},
      {"\\DOCS\\lpt1", 1}, {"LPT3", 0}, {"LPT1.TXT", 0}, {"XLPT1", 0}, {"", 0}};
  for (const Row& r : rows) EXPECT_EQ(pc::printer_port_of(r.path), r.port) << r.path;
}

TEST_F(Printer, PipeGetsTheExactBytesAsOneJob) {
  setenv("QUILLPT1", ("|cat >>" + out_.string()).c_str(), 1);
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("Lpt1", 1, &h));
  EXPECT_GE(h, 5);
  ASSERT_TRUE(put(h, "\x1b@"));
  ASSERT_TRUE(put(h, all_bytes()));
  ASSERT_TRUE(pc::int21_close(h));
  EXPECT_EQ(read_file(out_), "\x1b@" + all_bytes());
}

TEST_F(Printer, NothingWrittenStartsNoJob) {
  setenv("QUILLPT2", ("|echo job >" + out_.string()).c_str(), 1);
  uint16_t h;
  for (int i = 0; i < 2; ++i) {  // the port toggles of the start-up
    ASSERT_TRUE(pc::int21_open("LPT2", 1, &h));
    ASSERT_TRUE(pc::int21_close(h));
  }
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(Printer, CommandFailingFailsTheClose) {
  setenv("QUILLPT1", "|cat >/dev/null; exit 3", 1);
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
  EXPECT_TRUE(put(h, "text\r\n"));
  EXPECT_FALSE(pc::int21_close(h));
}

// Run without SIGPIPE ignored: a command that stops reading must fail the write,
// not end the program.
TEST_F(Printer, CommandThatStopsReadingFailsTheWrite) {
  signal(SIGPIPE, SIG_DFL);
  setenv("QUILLPT1", "|sh -c 'exit 0'", 1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    uint16_t h;
    if (!pc::int21_open("LPT1", 1, &h)) _exit(10);
    bool failed = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!failed && std::chrono::steady_clock::now() < until) {
      failed = !put(h, "more\r\n");
      usleep(20'000);
    }
    if (!failed) _exit(11);
    if (pc::int21_close(h)) _exit(12);
    _exit(0);
  }
  int status;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The command exits while something else keeps the pipe open without reading:
// the write notices instead of waiting for ever.
TEST_F(Printer, WriteDoesNotHangOnACommandThatIsGone) {
  setenv("QUILLPT1", "|exec 3<&0; sleep 3 <&3 3<&- & exit 0", 1);
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
  std::string lots(1 << 20, 'x');
  EXPECT_FALSE(put(h, lots));
  EXPECT_FALSE(pc::int21_close(h));
}

TEST_F(Printer, CommandOutputStaysOffTheScreen) {
  setenv("QUILLPT1", ("|echo noise; echo more noise >&2; cat >" + out_.string()).c_str(), 1);
  fs::path screen = dir_ / "screen";
  int saved_out = dup(1), saved_err = dup(2);
  int fd = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  dup2(fd, 2);
  close(fd);
  uint16_t h;
  bool ok = pc::int21_open("LPT1", 1, &h) && put(h, "page") && pc::int21_close(h);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  ASSERT_TRUE(ok);
  EXPECT_EQ(read_file(out_), "page");
  EXPECT_EQ(read_file(screen), "");
}

// Puts a script `name` into dir/bin, which leads PATH.
void fake_command(const fs::path& dir, const char* name, const std::string& body) {
  fs::path bin = dir / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / name) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(bin / name, fs::perms(0755));
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
}

// A fake lp that keeps its arguments (one a line) and its input.
void fake_lp(const fs::path& dir, const fs::path& out) {
  fake_command(
      dir, "lp",
      "printf '%s\\n' \"$@\" >'" + (dir / "argv").string() + "'\ncat >'" + out.string() + "'");
}

TEST_F(Printer, DefaultIsAnLpTextJobInUtf8) {
  fake_lp(dir_, out_);
  fake_command(dir_, "lpoptions", "exit 1");
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("PRN", 1, &h));
  ASSERT_TRUE(put(h,
                  "\x1b"
                  "E\xc9\xcd\xbb caf\x82 \xfa\r\n\x0c"));
  ASSERT_TRUE(pc::int21_close(h));
  EXPECT_EQ(read_file(out_),
            "\x1b"
            "E\u2554\u2550\u2557 caf\u00e9 \u00b7\r\n\x0c");
  // No file named the job: the program's name does.
  EXPECT_EQ(read_file(dir_ / "argv"), "-t\nquillmate\n-o\ndocument-format=text/plain\n");
}

// The value of `-o key=...` in lp's arguments, as the text filter reads it.
float option_value(const std::string& argv, const std::string& key) {
  size_t at = argv.find("\n" + key + "=");
  if (at == std::string::npos) return -1;
  return float(atof(argv.c_str() + at + key.size() + 2));
}

// The job carries its name and a geometry that gives one program page per
// sheet: the filter's lines per page (its printable height times lpi, rounded
// down) equal the page length and its characters per line hold the widest line,
// for the destination's default media; A4's width and Letter's height when not
// known. Bytes written before the info (start codes) wait for it.
TEST_F(Printer, TextJobCarriesTitleAndGeometry) {
  struct Case {
    const char* options;  // what lpoptions prints
    float width, height;  // the sheet the filter lays out (points); 0 not known
  };
  const Case cases[] = {
      {"copies=1 media=na_letter_8.5x11in printer-info='Office PDF'", 612, 792},
      {"media=iso_a4_210x297mm number-up=1", 595.28f, 841.89f},
      {"media=na_letter_8.5x11in PageSize=Legal", 612, 1008},
      {"media=A4,tray-1", 595, 842},
      {"copies=1", 0, 0},
  };
  fake_lp(dir_, out_);
  for (const Case& c : cases) {
    for (uint16_t lines : {66, 72}) {
      const uint16_t columns = lines == 66 ? 81 : 133;
      fake_command(dir_, "lpoptions", std::string("echo \"") + c.options + "\"");
      uint16_t h;
      ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
      ASSERT_TRUE(put(h, "\x1b@"));
      pc::printer_job_info({"R\xc3\xa9sum\xc3\xa9 2024.txt", lines, columns});
      ASSERT_TRUE(put(h, "\r\ntext\x0c"));
      ASSERT_TRUE(pc::int21_close(h));
      EXPECT_EQ(read_file(out_), "\x1b@\r\ntext\x0c");
      std::string argv = "\n" + read_file(dir_ / "argv");
      const std::string head =
          "\n-t\nR\xc3\xa9sum\xc3\xa9 2024.txt\n-o\ndocument-format=text/plain\n";
      EXPECT_EQ(argv.substr(0, head.size()), head);
      float top = option_value(argv, "page-top"), bottom = option_value(argv, "page-bottom");
      float left = option_value(argv, "page-left"), right = option_value(argv, "page-right");
      ASSERT_GE(top, 0) << argv;
      ASSERT_GE(left, 0) << argv;
      auto page_lines = [&](float height) {
        return int((height - top - bottom) / 72.0 * option_value(argv, "lpi"));
      };
      auto line_chars = [&](float width) {
        return int((width - left - right) / 72.0 * option_value(argv, "cpi"));
      };
      if (c.width != 0) {
        EXPECT_EQ(page_lines(c.height), lines) << c.options;
        EXPECT_EQ(line_chars(c.width), columns) << c.options;
      } else {
        // Not known: no page or line spills over on Letter or A4.
        EXPECT_EQ(page_lines(792), lines);
        EXPECT_GE(page_lines(841.89f), lines);
        EXPECT_GE(line_chars(612), columns);
        EXPECT_EQ(line_chars(595.28f), columns);
      }
    }
  }
  // A name that is no text for the queue: control characters (C0, C1 and the
  // bidirectional ones that would show it reordered) and bytes that are not
  // UTF-8 become '?'.
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
  pc::printer_job_info(
      {"a\x01"
       "b\xff"
       "c\u202Etxt.exe\u2066d\u2069\u200Ee\u200F\u202Af\u061Cg\u0085h\u00E9.txt",
       0, 0});
  ASSERT_TRUE(put(h, "x"));
  ASSERT_TRUE(pc::int21_close(h));
  EXPECT_EQ(read_file(dir_ / "argv"),
            "-t\na?b?c?txt.exe?d??e??f?g?h\u00E9.txt\n-o\ndocument-format=text/plain\n");
  // The info was that job's: the next one has none.
  ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
  ASSERT_TRUE(put(h, "\x0c"));
  ASSERT_TRUE(pc::int21_close(h));
  EXPECT_EQ(read_file(dir_ / "argv"), "-t\nquillmate\n-o\ndocument-format=text/plain\n");
}

// A failed job tells why: the first line of its command's errors, shown in code
// page 437, else the platform's own words.
TEST_F(Printer, FailureTellsTheReason) {
  struct Case {
    const char* port;  // QUILLPT1; empty: the fake lp
    const char* lp;
    std::string reason;
  };
  const Case cases[] = {
      {"", "cat >/dev/null; echo 'lp: Error - No default destination.' >&2; echo more >&2; exit 1",
       "lp: Error - No default destination."},
      {"", "echo 'lp: Fehler \xe2\x80\x93 Drucker \xc3\xbc' >&2; exit 1",
       "lp: Fehler ? Drucker \x81"},
      {"|cat >/dev/null; exit 3", "", "The printer command exited with status 3"},
      {"|true", "", "The printer command ended before it took the job"},
  };
  fake_command(dir_, "lpoptions", "exit 1");  // the host's scheduler stays out of it
  for (const Case& c : cases) {
    if (*c.port) {
      setenv("QUILLPT1", c.port, 1);
    } else {
      unsetenv("QUILLPT1");
      fake_command(dir_, "lp", c.lp);
    }
    uint16_t h;
    ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
    pc::printer_job_info({"A.TXT", 66, 81});
    put(h, "text\r\n");
    EXPECT_FALSE(pc::int21_close(h));
    EXPECT_EQ(pc::printer_failure_text(), c.reason) << c.lp;
    ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));  // a new job starts without a reason
    EXPECT_EQ(pc::printer_failure_text(), "");
    pc::int21_close(h);
  }
}

bool process_gone(pid_t pid) {
  // A killed process may take a moment to go (a zombie counts as gone).
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t paren = line.rfind(')');
    if (paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z')
      return true;
    usleep(10'000);
  }
  return false;
}

pid_t pid_in(const fs::path& file) {
  for (int i = 0; i < 500 && read_file(file).empty(); ++i) usleep(10'000);
  return pid_t(atoi(read_file(file).c_str()));
}

// Nothing of a printer command outlives its job: one that never reads, and
// what a finished one left running, are ended with their process group.
TEST_F(Printer, CommandsProcessGroupEndsWithTheJob) {
  pc::printer_set_stall_limit_ms(400);
  struct Case {
    std::string command;
    bool job_ok;
  };
  const std::string kid = (dir_ / "kid").string(), leader = (dir_ / "leader").string();
  const Case cases[] = {
      // never reads; its child ignores SIGTERM
      {"|echo $$ >" + leader + "; sh -c 'trap \"\" TERM; echo $$ >" + kid +
           "; while :; do sleep 1; done' & wait",
       false},
      // takes everything and exits, leaving a child behind
      {"|echo $$ >" + leader + "; sleep 600 </dev/null & echo $! >" + kid + "; cat >/dev/null",
       true},
  };
  for (const Case& c : cases) {
    fs::remove(kid);
    fs::remove(leader);
    setenv("QUILLPT1", c.command.c_str(), 1);
    uint16_t h;
    ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
    std::string lots(1 << 20, 'x');
    EXPECT_EQ(put(h, lots), c.job_ok) << c.command;
    EXPECT_EQ(pc::int21_close(h), c.job_ok) << c.command;
    pid_t leader_pid = pid_in(leader), kid_pid = pid_in(kid);
    ASSERT_GT(leader_pid, 0);
    ASSERT_GT(kid_pid, 0);
    EXPECT_TRUE(process_gone(leader_pid)) << c.command;
    EXPECT_TRUE(process_gone(kid_pid)) << c.command;
    if (!process_gone(kid_pid)) kill(kid_pid, SIGKILL);
  }
  pc::printer_set_stall_limit_ms(30'000);
  EXPECT_EQ(pc::printer_failure_text(), "");
}

// A front end's device wait where the user presses a key at the first wait
// after `key_next` is set.
bool key_next = false;
int device_waits = 0;
bool KeyAtTheNextWait(int fd, short events, int timeout_ms) {
  ++device_waits;
  pollfd p{fd, events, 0};
  poll(&p, fd >= 0 ? 1 : 0, std::min(timeout_ms, 20));
  const bool came = key_next;
  key_next = false;
  return came;
}

// A printer that takes nothing keeps a write waiting only until a key comes:
// the write returns with the rest on its way, which then goes on, is dropped,
// or is ended with the job, whose command takes nothing it had as a job. So
// does the wait for a command to finish at the end of its job.
TEST_F(Printer, WaitsEndForAKey) {
  pc::frontend::install_device_wait(KeyAtTheNextWait);
  const std::string lots(1 << 20, 'x');
  const fs::path pid = dir_ / "pid", whole = dir_ / "whole";  // the command saw its input end
  enum Answer { kGoOn, kDrop, kCancel };
  for (Answer a : {kGoOn, kDrop, kCancel}) {
    fs::remove(out_);
    fs::remove(pid);
    fs::remove(whole);
    setenv("QUILLPT1",
           ("|echo $$ >" + pid.string() + "; sleep 0.3; cat >" + out_.string() + "; echo >" +
            whole.string())
               .c_str(),
           1);
    uint16_t h;
    ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
    key_next = true;
    ASSERT_TRUE(put(h, lots)) << a;
    ASSERT_TRUE(pc::printer_busy(h)) << a;
    const pid_t command = pid_in(pid);
    switch (a) {
      case kGoOn:
        EXPECT_TRUE(pc::printer_go_on(h));
        break;
      case kDrop:
        pc::printer_drop_waiting(h);
        break;
      case kCancel:
        pc::printer_cancel(h);
        EXPECT_TRUE(process_gone(command));
        EXPECT_TRUE(put(h, "after"));  // goes nowhere
        break;
    }
    EXPECT_FALSE(pc::printer_busy(h)) << a;
    EXPECT_TRUE(pc::int21_close(h)) << a;
    const std::string got = read_file(out_);
    switch (a) {
      case kGoOn:
        EXPECT_EQ(got, lots);
        break;
      case kDrop:  // what the printer took before the key, and no more
        EXPECT_TRUE(!got.empty() && got.size() < lots.size() && lots.find(got) == 0) << got.size();
        break;
      case kCancel:
        EXPECT_TRUE(lots.find(got) == 0);
        EXPECT_FALSE(fs::exists(whole));
        break;
    }
  }

  // The wait for the end: a key ends it; the job is then ended for the user.
  setenv("QUILLPT1",
         ("|cat >" + out_.string() + "; echo $$ >" + pid.string() + "; exec sleep 30").c_str(), 1);
  uint16_t h;
  ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
  ASSERT_TRUE(put(h, "page\f"));
  device_waits = 0;
  key_next = false;
  EXPECT_FALSE(pc::printer_busy(h));
  const auto started = std::chrono::steady_clock::now();
  const pid_t command = pid_in(pid);  // cat has seen the end of its input
  key_next = true;
  EXPECT_FALSE(pc::printer_finish(h));
  EXPECT_GE(device_waits, 1);
  pc::printer_cancel(h);
  EXPECT_TRUE(pc::int21_close(h));
  EXPECT_TRUE(process_gone(command));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(read_file(out_), "page\f");
  pc::frontend::install_device_wait(nullptr);
}

// While a UTF-8 file prints, the CUPS text job takes its UTF-8 as it is and raw
// receivers get code page 437 ('?' where it has no such character); printer
// codes pass unchanged. Back in code page 437 each port converts as before.
TEST_F(Printer, Utf8TextPerReceiver) {
  fake_command(dir_, "lp", "cat >'" + out_.string() + "'");
  fake_command(dir_, "lpoptions", "exit 1");
  const std::string utf8 =
      "\x1b"
      "E\xE2\x94\x8C\xE2\x94\x80 K\xC3\xB6ln \xCE\xBB\xCE";
  const std::string utf8_rest = "\xBB\r\n\x0c";  // the λ split between two writes
  const std::string cp437 = "\x82\x0c";
  const struct {
    const char* setting;  // QUILLPT1; null for the CUPS text job
    std::string want;
  } cases[] = {
      {nullptr, utf8 + utf8_rest + "\u00e9\x0c"},
      {"|cat >OUT",
       "\x1b"
       "E\xDA\xC4 K\x94ln ??\r\n\x0c\x82\x0c"},
      {"OUT",
       "\x1b"
       "E\xDA\xC4 K\x94ln ??\r\n\x0c\x82\x0c"},
  };
  for (const auto& c : cases) {
    fs::remove(out_);
    if (c.setting == nullptr) {
      unsetenv("QUILLPT1");
    } else {
      std::string v = c.setting;
      v.replace(v.find("OUT"), 3, out_.string());
      setenv("QUILLPT1", v.c_str(), 1);
    }
    uint16_t h;
    ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
    pc::printer_text_utf8(h, true);
    ASSERT_TRUE(put(h, utf8));
    ASSERT_TRUE(put(h, utf8_rest));
    pc::printer_text_utf8(h, false);
    ASSERT_TRUE(put(h, cp437));
    ASSERT_TRUE(pc::int21_close(h));
    EXPECT_EQ(read_file(out_), c.want) << (c.setting ? c.setting : "lp");
  }
}

TEST_F(Printer, NoLpOnPathFailsTheOpen) {
  setenv("PATH", (dir_ / "nothing").c_str(), 1);
  uint16_t h;
  EXPECT_FALSE(pc::int21_open("LPT1", 1, &h));
}

TEST_F(Printer, PathIsAppendedPerJob) {
  setenv("QUILLPT2", out_.c_str(), 1);
  for (const char* page : {"one\x0c", "two\x0c"}) {
    uint16_t h;
    ASSERT_TRUE(pc::int21_open("lpt2:", 1, &h));
    ASSERT_TRUE(put(h, page));
    ASSERT_TRUE(pc::int21_close(h));
  }
  EXPECT_EQ(read_file(out_), "one\x0ctwo\x0c");
}

TEST_F(Printer, DeviceErrorsFail) {
  uint16_t h;
  setenv("QUILLPT1", "/dev/full", 1);
  ASSERT_TRUE(pc::int21_open("LPT1", 1, &h));
  EXPECT_FALSE(put(h, "lost"));
  EXPECT_FALSE(pc::int21_close(h));
  EXPECT_EQ(pc::printer_failure_text(), "No space left on device");
  setenv("QUILLPT1", "/dev/usb/no-such-printer", 1);  // never created
  EXPECT_FALSE(pc::int21_open("LPT1", 1, &h));
  EXPECT_FALSE(fs::exists("/dev/usb/no-such-printer"));
  setenv("QUILLPT1", (dir_ / "missing" / "file").c_str(), 1);
  EXPECT_FALSE(pc::int21_open("LPT1", 1, &h));
  // A FIFO nobody reads: the open fails at once instead of waiting.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  setenv("QUILLPT1", (dir_ / "fifo").c_str(), 1);
  EXPECT_FALSE(pc::int21_open("LPT1", 1, &h));
}

TEST_F(Printer, StandardPrinterHandleAndCloseAll) {
  setenv("QUILLPT1", ("|cat >>" + out_.string()).c_str(), 1);
  ASSERT_TRUE(put(pc::kStdPrinterHandle, "std "));
  uint16_t h;
  ASSERT_TRUE(pc::int21_create("LPT1", 0, &h));  // create opens the device too
  ASSERT_TRUE(put(h, "job"));
  pc::dos_close_all();  // ends both jobs
  std::string got = read_file(out_);
  EXPECT_EQ(got.size(), 7u);
  EXPECT_NE(got.find("std "), std::string::npos);
  EXPECT_NE(got.find("job"), std::string::npos);
}

}  // namespace
