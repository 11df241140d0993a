// Printing from the shell: the batch print against the interactive program on
// the same files, settings and clock, byte for byte; the counts against the
// preview's; standard input; a missing file among others; the settings file.
#include "start/batch_print.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/dos.h"
#include "start/command_line.h"
#include "state/settings_record.h"

namespace {

using scenario::Result;
using scenario::Script;
using scenario::slurp;
using scenario::TempDir;

// The fixtures: prose that wraps, source code with tabs and a form feed, and
// bytes of the code page with control characters and CR LF line ends.
std::string Prose() {
  std::string s;
  for (int i = 1; i <= 150; ++i) {
    s += "Paragraph " + std::to_string(i) +
         " holds words enough to run past the right margin of an ordinary page, so the "
         "layout wraps it at a blank.\n";
    if (i % 7 == 0) s += "\n\n\n";
  }
  return s;
}
std::string Source() {
  std::string s;
  for (int i = 1; i <= 180; ++i) {
    s += "\tif (x" + std::to_string(i) + " > 0) {\n\t\treturn f(x);   // a comment\n\t}\n";
    if (i == 90) s += "\f";
  }
  return s;
}
std::string Bytes() {
  std::string s;
  for (int i = 0; i < 120; ++i) {
    s += "\xC9\xCD\xCD\xBB \x01\x02\x1B[0m caf\x82 na\xEFve ";
    s += std::string(1, char(0x80 + i)) + "\r\n";
  }
  return s;
}

// One way of printing: the settings the interactive program has in its file,
// and the options that give the batch print the same from the defaults.
struct OptionSet {
  const char* name;
  std::function<void(SettingsRecord&)> settings;
  std::vector<std::string> args;
};

const std::vector<OptionSet>& OptionSets() {
  static const std::vector<OptionSet> sets = {
      {"defaults", [](SettingsRecord&) {}, {}},
      {"header, numbers, margins, mode 1",
       [](SettingsRecord& r) {
         r.header_off = 0;
         r.print_line_numbers = 1;
         r.left_margin = 5;
         r.right_margin = 60;
         r.print_mode = 1;
       },
       {"--header", "-n", "--margins", "5,60", "--mode=1"}},
      {"compress, page length, smart, trim, strip, filter, mode 3",
       [](SettingsRecord& r) {
         r.use_compress = 1;
         r.compress_left_margin = 3;
         r.compress_right_margin = 40;
         r.page_length = 30;
         r.skip_lines = 4;
         r.body_lines = 26;
         r.smart_mode = 1;
         r.trim_left_margin = 1;
         r.linefeed_strip = 1;
         r.filter_on = 1;
         r.print_mode = 3;
         r.header_off = 0;
       },
       {"--compress", "--margins", "3,40", "-l", "30", "--skip", "4", "--smart", "--trim",
        "--strip-linefeeds", "--filter", "--mode", "3", "--header"}},
  };
  return sets;
}

// What the batch program in the child does: its standard streams, then the run.
struct BatchCall {
  std::vector<std::string> args;  // after "print"
  std::string stdin_pipe_text;    // standard input is a pipe holding it, when not empty
  std::string stdin_path;         // else standard input is this file, when not empty
  std::string stdout_path, stderr_path;
};
BatchCall call;

BatchCall Args(std::vector<std::string> args) {
  BatchCall c;
  c.args = std::move(args);
  return c;
}

void RedirectTo(int target, const std::string& path) {
  if (path.empty()) return;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, target);
  close(fd);
}

void BatchProgram() {
  RedirectTo(1, call.stdout_path);
  RedirectTo(2, call.stderr_path);
  int p[2];
  if (!call.stdin_pipe_text.empty() && pipe(p) == 0) {
    // Small texts only: they must fit the pipe before anyone reads it.
    if (write(p[1], call.stdin_pipe_text.data(), call.stdin_pipe_text.size()) < 0) _exit(9);
    close(p[1]);
    dup2(p[0], 0);
    close(p[0]);
  } else if (!call.stdin_path.empty()) {
    int fd = open(call.stdin_path.c_str(), O_RDONLY);
    dup2(fd, 0);
    close(fd);
  }
  std::vector<std::string> args = {"print"};
  args.insert(args.end(), call.args.begin(), call.args.end());
  const CommandLine cl = ParseCommandLine(args);
  if (cl.action != CommandLine::kPrint) _exit(8);
  pc::int21_exit(uint8_t(RunBatchPrint(cl.print)));
}

// C: holds the files, E: the settings file, F: the output.
struct Bench {
  TempDir root, cfg, out;
  SettingsRecord rec = kDefaultSettings;
  Bench() { rec.pause_at_title = 0; }
  std::string settings_path() const { return cfg.path() + "/quil6.dat"; }
  Script script(bool write_settings = true) const {
    if (write_settings) {
      std::ofstream(settings_path(), std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(&rec), sizeof rec);
    }
    Script s(root.path());
    s.drive('E', cfg.path())
        .drive('F', out.path())
        .env("QUILDATA=E:\\")
        .env("QUILLPT1=" + out.path() + "/lpt1.prn");
    return s;
  }
  // The batch print in a child on the same front end and clock; its exit status.
  int batch(const BatchCall& c, bool write_settings = true) const {
    call = c;
    const Result r = script(write_settings).run_program(BatchProgram);
    EXPECT_FALSE(r.crashed);
    return r.exit_code;
  }
  std::string interactive_redirect(const std::string& file) const {
    const Result r = script().keys("r").keys("F:\\OUT.PRN").key(pc::kKeyEnter).run();
    EXPECT_FALSE(r.crashed) << file;
    return slurp(out.path() + "/OUT.PRN");
  }
};

TEST(BatchPrint, SameBytesAsRedirectToFile) {
  const std::pair<const char*, std::string> files[] = {
      {"PROSE.TXT", Prose()}, {"main_source.cpp", Source()}, {"BYTES.TXT", Bytes()}};
  for (const OptionSet& set : OptionSets()) {
    for (const auto& [name, text] : files) {
      Bench t;
      set.settings(t.rec);
      const std::string path = t.root.file(name, text);
      const std::string want = t.interactive_redirect(name);
      ASSERT_GT(want.size(), text.size() / 2) << set.name << " " << name;

      // The batch print starts from the defaults and gets the rest from its options.
      t.rec = kDefaultSettings;
      t.rec.pause_at_title = 0;
      BatchCall c;
      c.args = set.args;
      c.args.insert(c.args.end(), {"-o", t.out.path() + "/batch.prn", path});
      EXPECT_EQ(t.batch(c), 0) << set.name << " " << name;
      EXPECT_EQ(slurp(t.out.path() + "/batch.prn"), want) << set.name << " " << name;
    }
  }
}

TEST(BatchPrint, SeveralFilesAsMarkedFilesWithCopies) {
  Bench t;
  t.rec.header_off = 0;
  const std::string a = t.root.file("A.TXT", Prose()), b = t.root.file("B.TXT", Source());
  // Both marked with 2 copies each, then Redirect to file.
  const Result r = t.script()
                       .key(pc::kKeySpace)
                       .keys("#2")
                       .key(pc::kKeyEnter)
                       .key(pc::kKeyDown)
                       .key(pc::kKeySpace)
                       .keys("#2")
                       .key(pc::kKeyEnter)
                       .keys("r")
                       .keys("F:\\OUT.PRN")
                       .key(pc::kKeyEnter)
                       .run();
  ASSERT_FALSE(r.crashed);
  const std::string want = slurp(t.out.path() + "/OUT.PRN");
  auto headers = [&](const std::string& name) {
    size_t n = 0;
    for (size_t at = want.find(name); at != std::string::npos; at = want.find(name, at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(headers("A.TXT"), 2u);
  ASSERT_EQ(headers("B.TXT"), 2u);
  EXPECT_EQ(t.batch(Args({"--copies", "2", "-o", t.out.path() + "/batch.prn", a, b})), 0);
  EXPECT_EQ(slurp(t.out.path() + "/batch.prn"), want);
}

TEST(BatchPrint, PageRangeToThePrinterAsCtrlP) {
  Bench t;
  t.rec.header_off = 0;
  const std::string path = t.root.file("PROSE.TXT", Prose());
  const Result r = t.script()
                       .ctrl('p')
                       .key(pc::kKeyEnter)
                       .keys("2")
                       .key(pc::kKeyEnter)
                       .keys("3")
                       .key(pc::kKeyEnter)
                       .run();
  ASSERT_FALSE(r.crashed);
  const std::string want = slurp(t.out.path() + "/lpt1.prn");
  ASSERT_FALSE(want.empty());
  unlink((t.out.path() + "/lpt1.prn").c_str());

  EXPECT_EQ(t.batch(Args({"--pages", "2-3", path})), 0);
  EXPECT_EQ(slurp(t.out.path() + "/lpt1.prn"), want);

  // Copies of a range repeat the range, each from its first page.
  unlink((t.out.path() + "/lpt1.prn").c_str());
  EXPECT_EQ(t.batch(Args({"--pages", "2-3", "--copies", "2", path})), 0);
  EXPECT_EQ(slurp(t.out.path() + "/lpt1.prn"), want + want);
}

TEST(BatchPrint, CountsAsThePreviewShowsThem) {
  for (const OptionSet& set : OptionSets()) {
    Bench t;
    set.settings(t.rec);
    const std::string path = t.root.file("PROSE.TXT", Prose());
    const Result r = t.script().alt('p').capture().keys("x").run();
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.shots.size(), 1u);
    std::string want;
    for (int mode = 0; mode < 4; ++mode) {
      const std::string shown = r.shots[0].text(18 + mode, 45, 49);
      want +=
          "mode " + std::to_string(mode) + ": " + std::to_string(std::stoi(shown)) + " page(s)\n";
    }

    t.rec = kDefaultSettings;
    t.rec.pause_at_title = 0;
    BatchCall c;
    c.args = set.args;
    c.args.insert(c.args.end(), {"--count", "-o", t.out.path() + "/none.prn", path});
    c.stdout_path = t.out.path() + "/counts.txt";
    EXPECT_EQ(t.batch(c), 0) << set.name;
    EXPECT_EQ(slurp(c.stdout_path), want) << set.name;
    EXPECT_NE(access((t.out.path() + "/none.prn").c_str(), F_OK), 0);  // nothing printed
    EXPECT_EQ(slurp(t.out.path() + "/lpt1.prn"), "");
  }
}

// The lines of a printed header: name on the second, the dates on the fourth.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

TEST(BatchPrint, StandardInput) {
  const std::string text = "first line\nsecond line\n";
  Bench t;
  t.rec.header_off = 0;
  const std::string path = t.root.file("NOTES.TXT", text);
  const std::string from_file = t.out.path() + "/file.prn";
  ASSERT_EQ(t.batch(Args({"-o", from_file, path})), 0);

  for (const bool pipe : {false, true}) {
    // Two copies: a pipe is kept in a temporary file to be read again.
    BatchCall c = Args({"-o", "-", "--copies", "2", "-"});
    (pipe ? c.stdin_pipe_text : c.stdin_path) = pipe ? text : path;
    c.stdout_path = t.out.path() + "/stdin.prn";
    EXPECT_EQ(t.batch(c), 0);
    const std::string got = slurp(c.stdout_path);
    const std::string want_one = slurp(from_file);
    ASSERT_EQ(got.size(), 2 * want_one.size()) << "pipe " << pipe;
    EXPECT_EQ(got.substr(0, want_one.size()), got.substr(want_one.size()));
    const auto g = Lines(got.substr(0, want_one.size())), w = Lines(want_one);
    ASSERT_EQ(g.size(), w.size());
    EXPECT_NE(g[1].find("STDIN   "), std::string::npos) << g[1];
    // The file date is the current date and time, the same as the header's clock.
    const size_t now_at = g[3].find("date:"), file_at = g[3].find("Date:");
    ASSERT_NE(file_at, std::string::npos) << g[3];
    EXPECT_EQ(g[3].substr(now_at + 8, 22), g[3].substr(file_at + 7, 22)) << g[3];
    for (size_t i = 5; i < g.size(); ++i) EXPECT_EQ(g[i], w[i]);
  }
}

TEST(BatchPrint, MissingFileAmongOthers) {
  Bench t;
  const std::string a = t.root.file("A.TXT", "alpha\n"), b = t.root.file("B.TXT", "beta\n");
  const std::string both = t.out.path() + "/both.prn";
  ASSERT_EQ(t.batch(Args({"-o", both, a, b})), 0);

  BatchCall c = Args({"-o", t.out.path() + "/some.prn", a, t.root.path() + "/GONE.TXT", b});
  c.stderr_path = t.out.path() + "/err.txt";
  EXPECT_EQ(t.batch(c), 1);
  EXPECT_EQ(slurp(t.out.path() + "/some.prn"), slurp(both));
  EXPECT_EQ(slurp(c.stderr_path),
            "quillmate: " + t.root.path() + "/GONE.TXT: No such file or directory\n");

  // A file that is the output is refused before anything is written.
  c.args = {"-o", a, b, a};
  EXPECT_EQ(t.batch(c), 1);
  EXPECT_EQ(slurp(a), "alpha\n");
  EXPECT_EQ(slurp(c.stderr_path), "quillmate: " + a + ": input file is output file\n");
}

// A printer that fails says why after "printer not ready", as the screen does.
TEST(BatchPrint, PrinterNotReadyTellsWhy) {
  Bench t;
  const std::string a = t.root.file("A.TXT", "alpha\n");
  const std::string missing = t.out.path() + "/no-such-dir/lpt1.prn";
  const std::pair<std::string, std::string> cases[] = {
      {missing, missing + ": No such file or directory"},
      {"/dev/full", "No space left on device"},
      {"|true", "The printer command ended before it took the job"},
  };
  for (const auto& [port, reason] : cases) {
    call = Args({a});
    call.stderr_path = t.out.path() + "/err.txt";
    const Result r = t.script().env("QUILLPT1=" + port).run_program(BatchProgram);
    EXPECT_EQ(r.exit_code, 1) << port;
    EXPECT_EQ(slurp(call.stderr_path), "quillmate: lpt1: printer not ready: " + reason + "\n");
  }
}

TEST(BatchPrint, SettingsFileUnchanged) {
  Bench t;
  const std::string a = t.root.file("A.TXT", "alpha\n");
  t.script();  // writes the settings file
  struct stat before {};
  ASSERT_EQ(stat(t.settings_path().c_str(), &before), 0);
  const std::string bytes = slurp(t.settings_path());
  EXPECT_EQ(t.batch(Args({"--mode", "2", "--header", "-n", "--compress", "-P", "lpt2", "-o",
                          t.out.path() + "/x.prn", a}),
                    false),
            0);
  struct stat after {};
  ASSERT_EQ(stat(t.settings_path().c_str(), &after), 0);
  EXPECT_EQ(slurp(t.settings_path()), bytes);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
