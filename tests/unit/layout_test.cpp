// The layout engine, byte for byte: one copy of a file through the job's copy
// step into a captured printer stream. Every expectation is worked out from
// the formatting rules by hand.
#include "print/layout.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_host.h"
#include "platform/text_reading.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

std::string captured;
bool Capture(const uint8_t* bytes, uint32_t count) {
  captured.append(reinterpret_cast<const char*>(bytes), count);
  return true;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }
std::string Num(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%5d ", n);
  return b;
}

class Layout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/quil-layout-XXXXXX";
    dir_ = mkdtemp(tmpl);
    pc::dos_configure("/", {}, dir_);
  }
  static void TearDownTestSuite() {
    std::remove((dir_ + "/IN.TXT").c_str());
    rmdir(dir_.c_str());
  }

  void SetUp() override {
    // These cases are code page 437 text; some of their bytes happen to be
    // valid UTF-8 too.
    setenv("QUILCODEPAGE", "437", 1);
    settings = kDefaultSettings;
    settings.sound_off = 1;
    settings.header_off = 1;
    channel_writer = Capture;
    captured.clear();
    counting_only = 0;
    redirecting = 0;
    page_range_print = 0;
    print_now = 0;
    ResetJobState();
    layout.last_char = 0;
  }
  void TearDown() override { channel_writer = DosChannelWrite; }

  // The stream of one copy of a file holding `text`.
  std::string Print(const std::string& text) {
    std::ofstream(dir_ + "/IN.TXT", std::ios::binary) << text;
    std::strcpy(current_name, "IN.TXT");
    captured.clear();
    SendStartCodes();
    PrintCopy();
    return captured;
  }

  void SetPage(uint16_t length, uint16_t skip) {
    settings.page_length = length;
    settings.skip_lines = skip;
    settings.body_lines = uint16_t(length - skip);
  }

  static std::string dir_;
};
std::string Layout::dir_;

// Mode 1 and 66 lines per page with 8 skip lines start with four line ends.
const std::string kTop4 = "\r\n\r\n\r\n\r\n";

TEST_F(Layout, LineEndsCarriageReturnsAndTheFinalFormFeed) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\r"},                            // no line, no form feed
      {"abc", "\r\nabc\r"},                  // two lines counted: no form feed
      {"abc\n", "\r\nabc\r\n\r\f"},          // every line starts with CR LF
      {"a\r\nb\r\n", "\r\na\r\nb\r\n\r\f"},  // CR is ignored ...
      {"a\rb\rc", "\r\nabc\r"},              // ... so CR alone joins the lines
      {"ab  \t\n", "\r\nab\r\n\r\f"},        // with no left margin trailing blanks go
      {"a\x1b"
       "E\x01"
       "b\n",
       "\r\na\x1b"
       "E\x01"
       "b\r\n\r\f"},  // filter off: all bytes
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Print(in), out) << in;
}

TEST_F(Layout, FilterDropsControlCharacters) {
  settings.filter_on = 1;
  EXPECT_EQ(Print("a\x1b"
                  "E\x01"
                  "b\t\n"),
            "\r\naEb\r\n\r\f");
}

TEST_F(Layout, TabsExpandToTheNextStop) {
  // The file's first line starts at column L (9 blanks), later lines after a
  // line end (8); after 7 characters a tab gives 9, after 3 it gives 5.
  EXPECT_EQ(Print("\tA\n\tB\nabcdefg\tC\nabc\tD\n"), "\r\n" + Blanks(9) + "A\r\n" + Blanks(8) +
                                                         "B\r\nabcdefg" + Blanks(9) + "C\r\nabc" +
                                                         Blanks(5) + "D\r\n\r\f");
}

TEST_F(Layout, BlankLineRunsPerMode) {
  const std::string in = "a\n\n\n\nb\n";  // three empty lines
  const std::pair<uint8_t, std::string> cases[] = {
      {0, "\r\na\r\n\r\n\r\n\r\nb\r\n\r\f"},
      {1, kTop4 + "\r\na\r\n\r\n\r\n\r\nb\r\n\r\f"},
      {2, kTop4 + "\r\na\r\n\r\nb\r\n\r\f"},
      {3, kTop4 + "\r\na\r\nb\r\n\r\f"},
  };
  for (const auto& [mode, out] : cases) {
    settings.print_mode = mode;
    EXPECT_EQ(Print(in), out) << "mode " << int(mode);
  }
}

TEST_F(Layout, LongLineWrapsAtTheMargin) {
  const std::string a81(81, 'A'), a80(80, 'A'), a39(39, 'A');
  const std::string in = std::string(200, 'A') + "\n";
  settings.smart_mode = 0;
  EXPECT_EQ(Print(in), "\r\n" + a81 + "\r\n" + a80 + "\r\n" + a39 + "\r\n\r\f");
  // Smart mode joins a wrapped line with what follows: its line feed is a blank.
  settings.smart_mode = 1;
  EXPECT_EQ(Print(in), "\r\n" + a81 + "\r\n" + a80 + "\r\n" + a39 + " \r\f");
}

TEST_F(Layout, WordBreaks) {
  settings.right_margin = 20;
  settings.smart_mode = 0;
  // Line 2 holds columns 1 to 20: six a, the break character, then b's past the margin.
  const std::string b16(16, 'b');
  struct Case {
    std::string sep, line2, line3;
  };
  const Case cases[] = {
      {" ", "aaaaaa", b16},   // a blank: the line ends before it, the blank is dropped
      {"\t", "aaaaaa", b16},  // a tab: dropped with its blanks
      {",", "aaaaaa,", b16},
      {".", "aaaaaa.", b16},
      {"-", "aaaaaa-", b16},
      {"_", "aaaaaa_", b16},
      {"{", "aaaaaa{", b16},
      {"~", "aaaaaa~", b16},
      {"\xC4", "aaaaaa\xC4", b16},
      {"\xFF", "aaaaaa\xFF", b16},
      // no break within the look-back: the line ends at the margin
      {")", "aaaaaa)" + std::string(13, 'b'), "bbb"},
      {"0", "aaaaaa0" + std::string(13, 'b'), "bbb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Print("x\naaaaaa" + c.sep + b16 + "\n"),
              "\r\nx\r\n" + c.line2 + "\r\n" + c.line3 + "\r\n\r\f")
        << "break at " << c.sep;
  }
}

TEST_F(Layout, NarrowMarginBreaksWithoutLookBack) {
  // Line numbers with a right margin of 22 leave 16 columns: too few for word
  // breaks, so the character past the margin starts the next line and none is lost.
  settings.right_margin = 22;
  settings.print_line_numbers = 1;
  settings.smart_mode = 0;
  EXPECT_EQ(Print("x\nabcdefgh jklmnopqrstu\n"), "\r\n" + Num(1) + "x\r\n" + Num(2) +
                                                     "abcdefgh jklmnop\r\n" + Num(3) + "qrstu\r\n" +
                                                     Num(4) + "\r\f");
}

TEST_F(Layout, WrapAfterAJoinedLine) {
  // The line feed joined by linefeed strip is the break; the blanks trim skipped
  // after it print nothing and move nothing.
  settings.right_margin = 20;
  settings.linefeed_strip = 1;
  settings.trim_left_margin = 1;
  const std::string b20(20, 'b');
  EXPECT_EQ(Print("aaaa\n  " + b20 + "\n"), "\r\naaaa\r\n" + b20 + "\r\n\r\f");
}

TEST_F(Layout, WrapLookBackCountsOnlyStoredCharacters) {
  // Bytes that store nothing take no place in the look-back: the blank 16
  // stored characters back is still found.
  settings.right_margin = 20;
  settings.smart_mode = 0;
  struct Case {
    const char* what;
    std::string gap;
    uint8_t filter, mode;
  };
  const Case cases[] = {
      {"carriage returns", "\r\r\r\r", 0, 0},
      {"filtered bytes", "\x01\x02\x1b\x01", 1, 0},
      {"form feeds dropped by mode 1", "\f\f\f\f", 0, 1},
  };
  for (const Case& c : cases) {
    settings.filter_on = c.filter;
    settings.print_mode = c.mode;
    SetPage(66, 0);
    EXPECT_EQ(Print("x\naaaa bbbbbbb" + c.gap + "ccccccccc\n"),
              "\r\nx\r\naaaa\r\nbbbbbbbccccccccc\r\n\r\f")
        << c.what;
  }
  // A line crossing into the next block: ten carriage returns there do not keep
  // the look-back from the block's start, so the line runs on.
  std::string lines1595, xs1595;
  for (int i = 0; i < 1595; ++i) {
    lines1595 += "x\n";
    xs1595 += "\r\nx";
  }
  settings.filter_on = 0;
  settings.print_mode = 0;
  EXPECT_EQ(Print(lines1595 + "abc defghi" + std::string(10, '\r') + "jklmnopqrstuvwxyz\n"),
            xs1595 + "\r\nabc defghijklmnopqrstuvwxyz\r\n\r\f");
  // Smart mode and trim on an indented continuation line: the trimmed blanks
  // do not push the joining blank out of reach.
  settings.filter_on = 0;
  settings.print_mode = 0;
  settings.smart_mode = 1;
  settings.trim_left_margin = 1;
  const std::string a20(20, 'a');
  EXPECT_EQ(Print(a20 + " bbbb,\n" + Blanks(20) + "documentationally\n"),
            "\r\n" + a20 + "\r\nbbbb,\r\ndocumentationally \r\f");
}

TEST_F(Layout, WrapLookBackStopsAtTheBlockStart) {
  settings.right_margin = 20;
  // The same line, once inside a block and once crossing into the next block:
  // there the look-back finds no break in the block and the line runs on.
  const std::string line = "abc defghijklmnopqrstuvwxyz\n";
  std::string lines1500;
  for (int i = 0; i < 1500; ++i) lines1500 += "x\n";
  std::string xs1500;
  for (int i = 0; i < 1500; ++i) xs1500 += "\r\nx";
  EXPECT_EQ(Print(lines1500 + line), xs1500 + "\r\nabc\r\ndefghijklmnopqrstuvw\r\nxyz \r\f");

  std::string lines1595, xs1595;
  for (int i = 0; i < 1595; ++i) {
    lines1595 += "x\n";
    xs1595 += "\r\nx";
  }
  ASSERT_EQ((lines1595 + "abc defghi").size(), size_t(kInputBlockSize));
  EXPECT_EQ(Print(lines1595 + line), xs1595 + "\r\nabc defghijklmnopqrstuvwxyz\r\n\r\f");
}

TEST_F(Layout, FormFeeds) {
  // Mode 0 ends the page at a form feed; modes 1 to 3 drop it. A form feed among
  // a block's last three bytes counts as the last character: no final form feed.
  struct Case {
    uint8_t mode;
    std::string in, out;
  };
  const Case cases[] = {
      {0, "a\fbcd\n", "\r\na\r\n\fbcd\r\n\r"},
      {1, "a\fbcd\n", kTop4 + "\r\nabcd\r\n\r\f"},
      {1, "ab\n\fcd", kTop4 + "\r\nab\r\ncd\r"},
      {1, "ab\n\fcde\n", kTop4 + "\r\nab\r\ncde\r\n\r\f"},
  };
  for (const Case& c : cases) {
    settings.print_mode = c.mode;
    EXPECT_EQ(Print(c.in), c.out) << c.in;
  }
}

std::string NumberedLines(int n) {
  std::string s;
  char b[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(b, sizeof b, "L%03d\n", i);
    s += b;
  }
  return s;
}
std::string L(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "L%03d", i);
  return b;
}

TEST_F(Layout, PageLengthsPerMode) {
  // Mode 1, 66 lines, 8 skip: 56 lines on the first page, 57 on the next, each
  // page ended by the form-feed code after its last line end.
  settings.print_mode = 1;
  std::string expected = kTop4;
  for (int i = 1; i <= 121; ++i) {
    expected += "\r\n";
    if (i == 57 || i == 114) expected += "\f";
    if (i <= 120) expected += L(i);
  }
  EXPECT_EQ(Print(NumberedLines(120)), expected + "\r\f");
  EXPECT_EQ(page_number, 3);

  // Mode 0: 64 lines, then 65; the page ends leave no byte in the stream.
  settings.print_mode = 0;
  page_number = 1;
  expected.clear();
  for (int i = 1; i <= 200; ++i) expected += "\r\n" + L(i);
  EXPECT_EQ(Print(NumberedLines(200)), expected + "\r\n\r\f");
  EXPECT_EQ(page_number, 4);  // page ends after lines 64, 129 and 194
}

TEST_F(Layout, ModeZeroPageOfBlankLinesEndsWithTheFormFeedCode) {
  // The page end after a page without text (the last character is still the
  // previous page end) sends the form-feed code instead of the invisible mark.
  SetPage(4, 0);
  EXPECT_EQ(Print("a\n\n\n\n\n\nb\n"), "\r\na\r\n\r\n\r\n\r\n\r\n\f\r\nb\r\n\r\f");
}

TEST_F(Layout, LineNumbersAcrossPages) {
  settings.print_mode = 1;
  settings.print_line_numbers = 1;
  SetPage(6, 2);
  EXPECT_EQ(Print("a\nb\nc\nd\ne\n"), "\r\n" + Num(1) + "a\r\n" + Num(2) + "b\r\n\f" + Num(3) +
                                          "c\r\n" + Num(4) + "d\r\n" + Num(5) + "e\r\n\f" + Num(6) +
                                          "\r");
}

TEST_F(Layout, PageRangeThreeToFive) {
  settings.print_mode = 1;
  settings.print_line_numbers = 1;
  SetPage(5, 1);  // 2 lines on the first page, 3 on every later one
  page_range_print = 1;
  print_now = 1;
  skipping = 1;
  start_page = 3;
  last_page = 5;
  std::string lines;
  char b[16];
  for (int i = 1; i <= 2000; ++i) {
    std::snprintf(b, sizeof b, "L%04d\n", i);
    lines += b;
  }
  auto line = [](int i) {
    char s[24];
    std::snprintf(s, sizeof s, "%5d L%04d", i, i);
    return std::string(s);
  };
  // After one line end, the lines of pages 3 to 5 as numbered in a full
  // printout; nothing of page 6, and the file is not read further.
  std::string expected = "\r\n";
  for (int i = 6; i <= 14; ++i) {
    expected += line(i) + "\r\n";
    if (i == 8 || i == 11 || i == 14) expected += "\f";
  }
  EXPECT_EQ(Print(lines), expected + "\r");
  EXPECT_EQ(page_number, 6);
  EXPECT_EQ(range_done, 1);
}

TEST_F(Layout, PageRangeEndingAtTheFirstLineStartPrintsNothingMore) {
  // Page 1 of two lines ends at the file's first line start: the range is done
  // and the first line, which is page 2's, is not printed.
  settings.print_mode = 1;
  SetPage(2, 0);
  page_range_print = 1;
  print_now = 1;
  skipping = 1;
  start_page = 1;
  last_page = 1;
  EXPECT_EQ(Print("abc def\nline2\nline3\n"), "\r\n\f\r");
  EXPECT_EQ(range_done, 1);
}

TEST_F(Layout, PageRangeWithHeaderHeadsTheFirstPrintedSheet) {
  settings.print_mode = 1;
  settings.header_off = 0;
  SetPage(10, 1);  // with the header 2 lines on page 1, 8 on the others, 3 on page 3
  page_range_print = 1;
  print_now = 1;
  skipping = 1;
  start_page = 3;
  last_page = 5;
  const std::string out = Print(NumberedLines(40));
  constexpr size_t kHeaderBytes = 5 * 80 + 2;  // five 78-column lines and an empty one
  ASSERT_GT(out.size(), kHeaderBytes);
  EXPECT_EQ(uint8_t(out[0]), 0xDA);
  EXPECT_EQ(out.substr(kHeaderBytes - 4, 4), "\r\n\r\n");
  std::string expected = "\r\n";
  for (int i = 11; i <= 29; ++i) {
    expected += L(i) + "\r\n";
    if (i == 13 || i == 21 || i == 29) expected += "\f";
  }
  EXPECT_EQ(out.substr(kHeaderBytes), expected + "\r");
}

TEST_F(Layout, BodyLinesZeroNeverEndsAPage) {
  SetPage(66, 66);
  EXPECT_EQ(Print("a\fbcd\n"), "\r\na\r\nbcd\r\n\r\f");  // mode 0: the form feed ends a line
  EXPECT_EQ(page_number, 1);
  settings.print_mode = 1;
  std::string top;
  for (int i = 0; i < 33; ++i) top += "\r\n";
  EXPECT_EQ(Print("a\fbcd\n"), top + "\r\nabcd\r\n\r");  // no line counted: no final form feed
}

TEST_F(Layout, LinefeedStripSmartAndTrim) {
  settings.linefeed_strip = 1;
  EXPECT_EQ(Print("one\ntwo\n\nthree\n"), "\r\none two\r\n\r\nthree \r\f");
  settings.linefeed_strip = 0;
  settings.trim_left_margin = 1;
  EXPECT_EQ(Print("   abc\n  \tdef\n"), "\r\nabc\r\ndef\r\n\r\f");
}

TEST_F(Layout, MarginsAndBoxCharacters) {
  settings.left_margin = 5;  // with a left margin trailing blanks stay
  EXPECT_EQ(Print("ab  \ncd\n"), "\r\n     ab  \r\n     cd\r\n     \r\f");
  settings.left_margin = 0;
  settings.use_compress = 1;
  settings.compress_left_margin = 2;
  EXPECT_EQ(Print("ab\n"), "\r\n  ab\r\n  \r\f");
  settings.use_compress = 0;
  settings.box_chars_mode = 1;
  EXPECT_EQ(Print("\xC4\xB3\xDA\x80"
                  "a\n"),
            "\r\n-|+#a\r\n\r\f");
}

TEST_F(Layout, BlocksThatExpandBeyondTheTextBuffer) {
  // 3,200 line feeds with a margin of 50 and line numbers: 58 bytes each. Every
  // 65th line start ends a page; as no text follows the first page end, the
  // later ones send the form-feed code.
  settings.left_margin = 50;
  settings.print_line_numbers = 1;
  std::string expected;
  for (int i = 1; i <= 3201; ++i) {
    expected += "\r\n";
    if (i % 65 == 0 && i > 65) expected += "\f";
    expected += Blanks(50) + Num(i);
  }
  EXPECT_EQ(Print(std::string(3200, '\n')), expected + "\r");

  // 3,200 tabs on one line without a right margin: 25,601 blanks.
  settings.left_margin = 0;
  settings.print_line_numbers = 0;
  settings.right_margin = 0;
  EXPECT_EQ(Print(std::string(3200, '\t')), "\r\n" + Blanks(9 + 3199 * 8) + "\r");
}

TEST_F(Layout, PreviewCountsPagesPerMode) {
  counting_only = 1;
  std::string text, runs;
  for (int i = 0; i < 120; ++i) text += "text\n";
  for (int i = 0; i < 40; ++i) runs += "a\n\n\n";
  struct Case {
    uint8_t mode;
    const std::string* in;
    uint16_t pages;
  };
  const Case cases[] = {{0, &text, 2}, {1, &text, 3}, {2, &text, 3}, {3, &text, 3},
                        {0, &runs, 2}, {1, &runs, 3}, {2, &runs, 2}, {3, &runs, 1}};
  for (const Case& c : cases) {
    settings.print_mode = c.mode;
    page_number = 1;
    EXPECT_EQ(Print(*c.in), "");
    EXPECT_EQ(page_number, c.pages) << "mode " << int(c.mode);
  }
}

// A UTF-8 file: the same engine counting characters.
class Utf8Layout : public Layout {
 protected:
  void SetUp() override {
    Layout::SetUp();
    unsetenv("QUILCODEPAGE");
  }
  // The code page 437 stream of the same text, every character being one that
  // code page 437 has, in UTF-8: what the UTF-8 file must print. Each character
  // of n bytes in UTF-8 has n - 1 CRs (which print nothing) before its byte, so
  // both files have the same input blocks.
  std::string PrintedAsCp437(const std::string& utf8) {
    std::string cp437;
    for (size_t i = 0; i < utf8.size();) {
      const size_t len = std::max<size_t>(1, pc::utf8_sequence_length(uint8_t(utf8[i])));
      std::string one;
      pc::Utf8ToCp437().convert(utf8.substr(i, len), &one);
      cp437 += std::string(len - 1, '\r') + one;
      i += len;
    }
    setenv("QUILCODEPAGE", "437", 1);
    const std::string out = Print(cp437);
    unsetenv("QUILCODEPAGE");
    return pc::cp437_to_utf8(out, false);
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

const std::string kE = "\xC3\xA9";         // é
const std::string kWide = "\xE6\xBC\xA2";  // 漢, two columns
const std::string kAcute = "\xCC\x81";     // a combining acute: no column

// Margins, tabs, word wrap, line numbers and pages count characters: a UTF-8
// file prints as the code page 437 file of the same letters does, in UTF-8.
TEST_F(Utf8Layout, CountsCharactersAsCodePage437Does) {
  std::string prose;
  for (int i = 0; i < 300; ++i) {
    prose +=
        "Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln, " +
        std::to_string(i) +
        (i % 7 == 0 ? "\tStra\xC3\x9F"
                      "e\n"
                    : " \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x94\x80\xE2\x94\x80 ");
  }
  // Greek letters that code page 437 has: α δ ε π σ τ φ, two bytes each.
  std::string greek;
  for (int i = 0; i < 400; ++i) {
    greek += std::string(i % 3 == 0 ? "\xCE\xB1\xCF\x80\xCF\x83" : "\xCE\xB4\xCE\xB5") +
             (i % 5 == 0 ? "\xCF\x84\xCF\x86 " : " ") + (i % 17 == 0 ? "\n" : "");
  }
  const std::string pad = "\xC3\xA9\n" + Repeat("x\n", 1558);  // 3119 bytes
  const struct {
    const char* what;
    std::string text;
    uint16_t right;
    uint8_t numbers, smart, box;
    const char* box_user = "+++++|-++++#";
  } cases[] = {
      {"prose at 40", prose, 40, 0, 0, 0},
      {"Greek at 33", greek, 33, 0, 0, 0},
      {"Greek in smart mode", greek, 47, 1, 1, 0},
      {"prose with line numbers", prose, 50, 1, 0, 0},
      {"prose in smart mode", prose, 30, 0, 1, 0},
      {"box characters", prose, 80, 0, 0, 1},
      {"letters across the blocks", "a" + Repeat(kE, 2000) + "\n", 0, 0, 0, 0},
      {"a long word past the margin", "x\n" + Repeat(kE, 30) + "\n", 20, 0, 0, 0},
      // The next block begins with the letter past the margin: the line runs on.
      {"a letter past the margin at a block's start",
       kE + "a\n" + Repeat("x\n", 1558) + Repeat("c", 80) + "\xC3\xB1o ef\n", 80, 0, 0, 0},
      // Translated to a blank, a letter at the margin ends the line and is dropped.
      {"a letter printed as a blank at the margin", "x\n" + Repeat("a", 80) + kE + "b\n", 80, 0, 0,
       1, "+++++|-++++ "},
      // The same letter cut by the block's end: the next line's look-back still
      // reaches its blank.
      {"a blank at the margin cut by the block's end",
       pad + Repeat("a", 80) + kE + "bbb " + Repeat("c", 77) + "\n", 80, 0, 0, 1, "+++++|-++++ "},
  };
  for (const auto& c : cases) {
    settings.right_margin = c.right;
    settings.print_line_numbers = c.numbers;
    settings.smart_mode = c.smart;
    settings.box_chars_mode = c.box;
    std::memcpy(settings.box_chars_user, c.box_user, sizeof settings.box_chars_user);
    settings.print_mode = 1;
    const std::string want = PrintedAsCp437(c.text);
    EXPECT_EQ(Print(c.text), want) << c.what;
    EXPECT_EQ(want.find_first_of("\xC3\xCE\xCF") != std::string::npos, c.box == 0) << c.what;
  }
}

// Wide characters take two columns and never split at the margin; combining
// marks take none; a byte that begins no character prints as U+FFFD.
TEST_F(Utf8Layout, WideCharactersAndMarks) {
  settings.right_margin = 20;
  settings.smart_mode = 0;
  const std::string a18(18, 'a'), a19(19, 'a');
  const struct {
    std::string line, printed;
  } cases[] = {
      {a19 + kWide + "b", a19 + "\r\n" + kWide + "b"},  // no room for both columns
      {a18 + kWide + "b", a18 + kWide + "\r\nb"},       // room; it is a break character
      {Repeat("e" + kAcute, 25), Repeat("e" + kAcute, 20) + "\r\n" + Repeat("e" + kAcute, 5)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Print("x\n" + c.line + "\n"), "\r\nx\r\n" + c.printed + "\r\n\r\f")
        << testing::PrintToString(c.line);
  }
  // Text too narrow for a wide character: it prints on a line of its own
  // instead of wrapping for ever.
  settings.left_margin = 10;
  settings.right_margin = 11;
  const std::string pad(10, ' ');
  EXPECT_EQ(Print("ab" + kWide + kWide + "\n"),
            "\r\n" + pad + "ab\r\n" + pad + kWide + "\r\n" + pad + kWide + "\r\n" + pad + "\r\f");
  settings.left_margin = 0;
  // A stray byte past the sample the reading is decided on.
  settings.right_margin = 0;
  SetPage(10, 10);  // no page ends
  const std::string out = Print(Repeat(kE + "\n", 22000) +
                                "a\xFF"
                                "b\n");
  EXPECT_EQ(out.substr(out.size() - 10),
            "\r\na\xEF\xBF\xBD"
            "b\r\n\r");
}

// A valid UTF-8 sample of 64 KiB: a file that begins with it is read as UTF-8
// whatever bytes follow.
std::string Utf8Sample() {
  std::string s;
  while (s.size() < 64 * 1024) s += "caf\xC3\xA9 ok\n";
  return s;
}

// A sequence prints the same wherever the 3200-byte input blocks split it:
// each text is printed with 0 to 4 carriage returns (which print nothing) in
// front, which moves the sequence from within a block across its end.
TEST_F(Utf8Layout, OutputDoesNotDependOnWhereBlocksEnd) {
  settings.print_mode = 1;
  settings.smart_mode = 0;
  SetPage(10, 10);  // no page ends
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string seq;
    uint16_t right;  // 20: the sequence passes the margin
  } cases[] = {
      {"\xE2"
       "A",
       0},
      {"\xE2\x94"
       "A",
       0},
      {"\xE2\n", 0},
      {"\xE2\f", 0},
      {"\xE0\x80\x80", 0},
      {"\xF0\x9F\x98"
       "A",
       0},
      {"\xF0\x9F\x98\x80", 0},
      {kE, 20},
      {kWide, 20},
      {"\xF0\x9F\x98\x80", 20},
  };
  const size_t block_end = 3200 * 22;
  for (const auto& c : cases) {
    settings.right_margin = c.right;
    std::string body = Utf8Sample() + "\n";
    body += std::string(block_end - 4 - 20 - body.size(), '\n') + std::string(20, 'x');
    body += c.seq + "yyy\n";
    // Shift 4 puts the sequence at a block's start. Past the margin a line
    // runs on there, as it does at any block start, but not within a block:
    // a character cut by the block's end is compared with the one at its start.
    const std::string want = Print(std::string(c.right != 0 ? 4 : 0, '\r') + body);
    for (size_t shift = 0; shift <= 4; ++shift) {
      if (c.right != 0 && shift + c.seq.size() <= 4) continue;
      const std::string got = Print(std::string(shift, '\r') + body);
      EXPECT_TRUE(got == want) << testing::PrintToString(c.seq) << " shifted by " << shift << ": "
                               << testing::PrintToString(got.substr(got.size() - 40)) << " for "
                               << testing::PrintToString(want.substr(want.size() - 40));
    }
  }
  // A sequence cut by the file's end prints as one U+FFFD a byte, as it would
  // before any other byte.
  settings.right_margin = 0;
  const struct {
    std::string tail, printed;
  } ends[] = {
      {"\xC3", fffd},
      {"\xE2\x94", fffd + fffd},
      {"\xF0\x9F\x98", fffd + fffd + fffd},
  };
  for (const auto& e : ends) {
    const std::string out = Print(Utf8Sample() + "cd" + e.tail);
    EXPECT_EQ(out.substr(out.rfind("cd")), "cd" + e.printed + "\r")
        << testing::PrintToString(e.tail);
  }
}

// The page-count preview counts a line of 60 letters as one line, not two.
TEST_F(Utf8Layout, PreviewCountsCharacters) {
  counting_only = 1;
  settings.print_mode = 1;
  const std::string text = Repeat(Repeat(kE, 60) + "\n", 100);
  page_number = 1;
  EXPECT_EQ(Print(text), "");
  EXPECT_EQ(page_number, 2);  // 100 lines on pages of 58
}

// The header box of a UTF-8 file is UTF-8 too, like its text.
TEST_F(Utf8Layout, HeaderInUtf8) {
  settings.header_off = 0;
  const std::string out = Print("K\xC3\xB6ln\n");
  const std::string top = "\xE2\x94\x8C" + Repeat("\xE2\x94\x80", 15) + "\xE2\x94\xAC";  // ┌───┬
  EXPECT_EQ(out.substr(0, top.size()), top);
  EXPECT_NE(out.find("\xE2\x94\x82 Filename:     \xE2\x94\x82 IN.TXT"), std::string::npos);
  EXPECT_NE(out.find("\r\nK\xC3\xB6ln\r\n"), std::string::npos);
}

// The loops that take runs of characters and whole lines at once print what
// the one-at-a-time path prints, for every kind of text and the settings that
// change how lines are built. Texts are pieces in a fixed pseudo-random order,
// long enough to cross several input blocks.
class RunsMatchOneByOne : public Layout {
 protected:
  void TearDown() override {
    layout_runs = true;
    Layout::TearDown();
  }
  void Compare(const std::string& what, const std::string& text) {
    struct Options {
      const char* what;
      uint16_t left, right;
      uint8_t numbers, smart, strip, trim, filter, box, mode;
    };
    const Options options[] = {
        {"defaults", 0, 80, 0, 1, 0, 0, 0, 0, 0},
        {"numbers at 80", 0, 80, 1, 1, 0, 0, 0, 0, 0},
        {"no right margin", 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"left 8, right 40", 8, 40, 0, 0, 0, 0, 0, 0, 1},
        {"narrow margin on a tab stop", 0, 15, 0, 1, 0, 0, 0, 0, 0},
        {"strip and trim", 3, 60, 0, 0, 1, 1, 0, 0, 2},
        {"filter and box characters", 0, 70, 1, 1, 0, 0, 1, 1, 3},
        {"trim, mode 2", 0, 71, 1, 0, 0, 1, 0, 0, 2},
        {"margin on a tab stop, mode 3", 0, 39, 0, 0, 0, 0, 0, 0, 3},
    };
    for (const Options& o : options) {
      settings.left_margin = o.left;
      settings.right_margin = o.right;
      settings.print_line_numbers = o.numbers;
      settings.smart_mode = o.smart;
      settings.linefeed_strip = o.strip;
      settings.trim_left_margin = o.trim;
      settings.filter_on = o.filter;
      settings.box_chars_mode = o.box;
      settings.print_mode = o.mode;
      layout_runs = false;
      layout.last_char = 0;  // it carries over from the copy before
      const std::string want = Print(text);
      layout_runs = true;
      layout.last_char = 0;
      EXPECT_EQ(Print(text), want) << what << ", " << o.what;
    }
  }
  static std::string Mix(const std::vector<std::string>& pieces, size_t size, uint32_t seed) {
    std::string s;
    uint32_t x = seed;
    while (s.size() < size) {
      x = x * 1103515245u + 12345u;
      s += pieces[(x >> 16) % pieces.size()];
    }
    return s;
  }
};

TEST_F(RunsMatchOneByOne, CodePage437Texts) {
  const std::vector<std::string> prose = {"the ",   "quick ", "brown, ", "fox-", "jumps_",
                                          "over. ", "lazy ",  "\n",      "\n\n", "dog\n"};
  const std::vector<std::string> source = {"\tif (a) {\n", "\t\treturn b;\n", "  x = y;  \n", "}\n",
                                           "\n",           "    // note\t\n", "a\tb\tc\n"};
  const std::vector<std::string> odd = {
      "\xC4\xC4\xB3\xDA\xBF", "\xB0\xDB", "text ", "\r\n",     "\f", "\f\n", "\x01\x1B\x7F", "\t",
      std::string(150, 'w'),  " ",        "\n",    "\x80\xFF "};
  Compare("prose", Mix(prose, 12000, 1));
  Compare("source", Mix(source, 12000, 2));
  Compare("odd bytes", Mix(odd, 12000, 3));
  Compare("long lines", Mix({std::string(4000, 'l') + " ", "word ", "\n"}, 20000, 4));
  std::string tabbed;  // a tab after every number of characters, also at each margin
  for (int k = 0; k < 90; ++k)
    tabbed +=
        std::string(size_t(k), 'a') + "\tz\n" + "\t\t" + std::string(size_t(k % 9), 'b') + "\n";
  Compare("tabs at the margins", tabbed);
  Compare("no final line end", "abc def\n\tghi");
  Compare("empty lines only", std::string(300, '\n'));
}

TEST_F(RunsMatchOneByOne, Utf8Texts) {
  unsetenv("QUILCODEPAGE");
  const std::vector<std::string> latin = {
      "Gr\xC3\xBC\xC3\x9F"
      "e ",
      "K\xC3\xB6ln, ",
      "the ",
      "caf\xC3\xA9 ",
      "\n",
      "\n\n",
      "\xCE\xB1\xCF\x80\xCF\x83 ",
      "\xD0\xB4\xD0\xB0 ",
      "stra\xC3\x9F"
      "e\t",
      "plain words "};
  const std::vector<std::string> mixed = {kE,
                                          kWide,
                                          "e" + kAcute,
                                          "a\xCD\xA3",
                                          "\xC2\xA0",
                                          "\xC2\x85",
                                          "\xE2\x94\x80\xE2\x94\x82",
                                          "ascii ",
                                          "\r\n",
                                          "\f",
                                          "\xF0\x9F\x98\x80",
                                          "\x7F",
                                          "\t",
                                          "\n",
                                          std::string(90, 'z')};
  Compare("Latin and Greek", Mix(latin, 12000, 5));
  Compare("wide, marks, controls", Mix(mixed, 12000, 6));
  // A byte that begins no character, past the sample that decides the reading.
  Compare("a stray byte", Mix(mixed, 70000, 7) + "\xFF" + Mix(mixed, 4000, 8));
  Compare("letters across blocks", "a" + Repeat(kE, 4000) + "\n" + Repeat("b" + kE, 2000));
  // A lead byte followed by a lead byte at the end of a sixteen-byte window.
  const std::string a14(14, 'a');
  Compare("a lead byte before a lead byte", Utf8Sample() + a14 + "\xC3\xC3" + "bbbb\n" + a14 + kE +
                                                "\xC3\xC3" + std::string(24, 'b') + "\n");
}

}  // namespace
