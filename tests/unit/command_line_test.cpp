// The command line: each option of `quillmate print`, bad values, unknown
// options, and the program's own arguments.
#include "start/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options that were given, in a fixed order, as "name=value" words.
std::string Describe(const PrintOptions& p) {
  // Only options that were given are written, so an expected string also proves that nothing else
  // was set by accident.
  std::string s;
  // Each option ends in a blank, which is why the expected strings have one before the first file
  // and none between files.
  auto add = [&](const char* name, const std::string& v) {
    s += std::string(name) + "=" + v + " ";
  };
  // An option that was not given prints nothing, while one switched off prints 0. Thus --no-header
  // gives "header=0" and stays distinct from a line that leaves the header to its default.
  auto flag = [&](const char* name, const std::optional<bool>& v) {
    if (v) add(name, *v ? "1" : "0");
  };
  if (p.output) add("o", *p.output);
  if (p.pdf) add("pdf", "1");
  if (p.media) add("media", *p.media);
  // Ports count from 0: lpt1 shows as P=0 and LPT2 as P=1.
  if (p.port) add("P", std::to_string(*p.port));
  if (p.mode) add("mode", std::to_string(*p.mode));
  flag("header", p.header);
  flag("numbers", p.numbers);
  flag("compress", p.compress);
  flag("filter", p.filter);
  flag("smart", p.smart);
  flag("strip", p.strip_linefeeds);
  flag("trim", p.trim);
  // Only the left margin is tested before both are read, so the parser must set the two together.
  // The page range below relies on the same rule.
  if (p.left_margin)
    add("margins", std::to_string(*p.left_margin) + "," + std::to_string(*p.right_margin));
  if (p.page_length) add("length", std::to_string(*p.page_length));
  if (p.skip_lines) add("skip", std::to_string(*p.skip_lines));
  // An open range arrives here with its missing end filled in: "3-" shows as 3-65535 and "-4" as
  // 1-4.
  if (p.first_page)
    add("pages", std::to_string(*p.first_page) + "-" + std::to_string(*p.last_page));
  // The number of copies is a plain number and not an optional, so an explicit 1 looks the same as
  // no option at all.
  if (p.copies != 1) add("copies", std::to_string(p.copies));
  if (p.count) add("count", "1");
  // The brackets keep file names apart from options, so a file called -n after "--" shows as [-n]
  // and cannot pass for the numbers option.
  for (const std::string& f : p.files) s += "[" + f + "]";
  return s;
}

struct Case {
  std::vector<std::string> args;  // after "print"
  std::string expected;           // Describe() of the options, or "error: " and the message
};

// The word after an option that takes a value is that value even when it begins with a dash:
// "--pages -4" is a range, and "--mode -1" is a bad value, not an unknown option. Short options
// can share one dash, and one with a value takes the rest of the word: -ntl66 is -n, -t and -l 66.
// With --margins=10,15 the right margin rises to 10 + 20 = 30, while 0 stays "none". Long names
// must be complete, so --num is unknown.
TEST(CommandLine, PrintOptions) {
  const Case cases[] = {
      {{}, "[-]"},  // no file: standard input, as pr reads it
      {{"a.txt", "-", "b"}, "[a.txt][-][b]"},
      {{"-o", "out.prn", "a"}, "o=out.prn [a]"},
      {{"-oout.prn", "a"}, "o=out.prn [a]"},
      {{"--output=-", "a"}, "o=- [a]"},
      {{"--output", "-", "a"}, "o=- [a]"},
      {{"-o", "Out.PDF", "a"}, "o=Out.PDF pdf=1 [a]"},  // a name ending in .pdf, any case
      {{"--pdf", "x", "-o", "y.prn", "a"},
       "o=y.prn [a]"},  // the last output wins, a raw one stays raw
      {{"--pdf=r", "--media", "A4", "a"}, "o=r pdf=1 media=a4 [a]"},
      {{"--media", "legal", "a"}, "error: bad value 'legal' for --media (letter or a4)"},
      {{"--pdf", "-", "a"}, "error: bad value '-' for --pdf (a file name)"},
      {{"-P", "LPT2", "a"}, "P=1 [a]"},
      {{"--printer=lpt1", "a"}, "P=0 [a]"},
      {{"--mode", "3", "a"}, "mode=3 [a]"},
      {{"--header", "a", "--no-header"}, "header=0 [a]"},  // options after files, the last wins
      {{"-t", "a"}, "header=0 [a]"},
      {{"-n", "a"}, "numbers=1 [a]"},
      {{"--numbers", "--no-numbers", "a"}, "numbers=0 [a]"},
      {{"-nt", "a"}, "header=0 numbers=1 [a]"},
      {{"-ntl66", "a"}, "header=0 numbers=1 length=66 [a]"},
      {{"--margins", "5,70", "a"}, "margins=5,70 [a]"},
      {{"--margins=10,15", "a"}, "margins=10,30 [a]"},  // at least 20 columns, as the screen sets
      {{"--margins=0,0", "a"}, "margins=0,0 [a]"},
      {{"--compress", "--no-compress", "--compress", "a"}, "compress=1 [a]"},
      {{"-l", "72", "--skip", "6", "a"}, "length=72 skip=6 [a]"},
      {{"--page-length=0", "a"}, "length=0 [a]"},
      {{"--pages", "2-5", "a"}, "pages=2-5 [a]"},
      {{"--pages", "3", "a"}, "pages=3-3 [a]"},
      {{"--pages", "3-", "a"}, "pages=3-65535 [a]"},
      {{"--pages", "-4", "a"}, "pages=1-4 [a]"},
      {{"--copies", "99", "a"}, "copies=99 [a]"},
      {{"--filter", "--smart", "--strip-linefeeds", "--trim", "a"},
       "filter=1 smart=1 strip=1 trim=1 [a]"},
      {{"--no-filter", "--no-smart", "--no-strip-linefeeds", "--no-trim", "a"},
       "filter=0 smart=0 strip=0 trim=0 [a]"},
      {{"--count", "a"}, "count=1 [a]"},
      {{"--", "-n", "--count"}, "[-n][--count]"},  // after --, names
      // Bad values.
      {{"--mode", "4", "a"}, "error: bad value '4' for --mode (0 to 3)"},
      {{"--mode", "", "a"}, "error: bad value '' for --mode (0 to 3)"},
      {{"--mode", "-1", "a"}, "error: bad value '-1' for --mode (0 to 3)"},
      {{"-P", "lpt3", "a"}, "error: bad value 'lpt3' for --printer (lpt1 or lpt2)"},
      {{"--margins", "51,80", "a"},
       "error: bad value '51,80' for --margins (L,R with L 0 to 50 and R 0 to 32768, 0 for none)"},
      {{"--margins", "5", "a"},
       "error: bad value '5' for --margins (L,R with L 0 to 50 and R 0 to 32768, 0 for none)"},
      {{"--margins", "5,32769", "a"},
       "error: bad value '5,32769' for --margins (L,R with L 0 to 50 and R 0 to 32768, 0 for "
       "none)"},
      {{"-l", "256", "a"}, "error: bad value '256' for --page-length (0 to 255 lines)"},
      {{"--skip", "x", "a"}, "error: bad value 'x' for --skip (0 to 255 lines)"},
      {{"--pages", "5-2", "a"},
       "error: bad value '5-2' for --pages (A-B, A, A- or -B, pages 1 to 65535, A not after B)"},
      {{"--pages", "0-2", "a"},
       "error: bad value '0-2' for --pages (A-B, A, A- or -B, pages 1 to 65535, A not after B)"},
      {{"--pages", "-", "a"},
       "error: bad value '-' for --pages (A-B, A, A- or -B, pages 1 to 65535, A not after B)"},
      {{"--copies", "0", "a"}, "error: bad value '0' for --copies (1 to 99)"},
      {{"--copies", "100", "a"}, "error: bad value '100' for --copies (1 to 99)"},
      {{"--copies", "99999999", "a"}, "error: bad value '99999999' for --copies (1 to 99)"},
      {{"-o", "", "a"}, "error: bad value '' for --output (a file name, or - for standard output)"},
      // Missing values, values where none is taken, unknown options.
      {{"a", "-o"}, "error: option '-o' needs a value"},
      {{"a", "--mode"}, "error: option '--mode' needs a value"},
      {{"--count=1", "a"}, "error: option '--count' takes no value"},
      {{"--bogus", "a"}, "error: unknown option '--bogus'"},
      {{"--num", "a"}, "error: unknown option '--num'"},
      {{"-x", "a"}, "error: unknown option '-x'"},
      {{"-nx", "a"}, "error: unknown option '-x'"},
  };
  for (const Case& c : cases) {
    // The parser gets the words after the program's name, so the command "print" must come first.
    std::vector<std::string> args = {"print"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandLine cl = ParseCommandLine(args);
    // Errors and good results share one string, so one comparison covers both. A parse that fails
    // unexpectedly then shows its message in the test output.
    const std::string got =
        cl.action == CommandLine::kError ? "error: " + cl.error : Describe(cl.print);
    // The quotes make an empty argument visible as '' in a failure message.
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    EXPECT_EQ(got, c.expected) << shown;
    // A mistake after "print" also asks for the usage text; the program's own arguments, tested
    // below, do not.
    if (cl.action == CommandLine::kError) {
      EXPECT_TRUE(cl.print_usage) << shown;
    } else {
      // Describe() would also accept the untouched options of a help or interactive result, so the
      // action needs its own check.
      EXPECT_EQ(cl.action, CommandLine::kPrint) << shown;
    }
  }
}

TEST(CommandLine, ProgramArguments) {
  struct Row {
    std::vector<std::string> args;
    CommandLine::Action action;
    // One column serves two fields: the message for kError rows, the directory for all others. The
    // directory is checked for help and version too, so "dir --version" must still keep "dir".
    std::string dir_or_error;
  };
  // The same option depends on its place: --help alone gives kHelp, after "print" it gives
  // kPrintHelp. A lone "-" is a directory name here, whereas for print it stands among the files
  // as standard input.
  const Row rows[] = {
      {{}, CommandLine::kInteractive, ""},
      {{"/tmp"}, CommandLine::kInteractive, "/tmp"},
      {{"--", "-odd"}, CommandLine::kInteractive, "-odd"},
      {{"-"}, CommandLine::kInteractive, "-"},
      {{"--help"}, CommandLine::kHelp, ""},
      {{"-h"}, CommandLine::kHelp, ""},
      {{"--version"}, CommandLine::kVersion, ""},
      {{"dir", "--version"}, CommandLine::kVersion, "dir"},
      {{"print", "--help"}, CommandLine::kPrintHelp, ""},
      {{"print", "--version"}, CommandLine::kVersion, ""},
      {{"--bogus"}, CommandLine::kError, "unknown option '--bogus'"},
      {{"-x"}, CommandLine::kError, "unknown option '-x'"},
      {{"a", "b"}, CommandLine::kError, "too many arguments: 'b' (one directory at most)"},
  };
  for (const Row& r : rows) {
    // Unlike in the print test the row is passed as it stands, so the rows for print carry that
    // word themselves.
    const CommandLine cl = ParseCommandLine(r.args);
    std::string shown;
    for (const std::string& a : r.args) shown += "'" + a + "' ";
    EXPECT_EQ(cl.action, r.action) << shown;
    EXPECT_EQ(cl.action == CommandLine::kError ? cl.error : cl.dir, r.dir_or_error) << shown;
    if (cl.action == CommandLine::kError) {
      EXPECT_FALSE(cl.print_usage) << shown;
    }
  }
  EXPECT_NE(Usage().find("quillmate print"), std::string::npos);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(VersionText().rfind("quillmate ", 0), 0u);
}

}  // namespace
