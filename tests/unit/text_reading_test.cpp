// How a file's bytes are read (UTF-8 or code page 437), the nearest code page
// 437 glyph, and UTF-8 to code page 437 for raw printers.
#include "platform/text_reading.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/char_width.h"
#include "platform/dos.h"
#include "platform/dos_host.h"

namespace {

using pc::TextReading;

TextReading Reading(const std::string& s) {
  return pc::reading_of_sample(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(TextReading, SampleDecides) {
  const std::string big_ascii(70000, 'a');
  const struct {
    const char* what;
    std::string sample;
    TextReading want;
  } cases[] = {
      {"empty", "", TextReading::kCp437},
      {"ASCII", "plain text\r\n\tand tabs\x1b", TextReading::kCp437},
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e aus K\xC3\xB6ln",
       TextReading::kUtf8},
      {"Greek and CJK", "\xCE\x95\xCE\xBB \xE6\xBC\xA2 \xF0\x9F\x98\x80", TextReading::kUtf8},
      {"a sequence cut by the sample's end", "K\xC3\xB6ln \xE6\xBC", TextReading::kUtf8},
      {"only a cut sequence", "abc\xE6", TextReading::kCp437},
      {"a bad byte after UTF-8", "K\xC3\xB6ln \xFF", TextReading::kCp437},
      {"a lead byte without its continuation", "\xC3\xB6 \xC3x", TextReading::kCp437},
      {"overlong", "\xC3\xB6\xC0\xAF", TextReading::kCp437},
      {"a surrogate", "\xC3\xB6\xED\xA0\x80", TextReading::kCp437},
      {"a cut surrogate is no prefix", "\xC3\xB6\xED\xA0", TextReading::kCp437},
      {"code page 437 box and letters",
       "\xDA\xC4\xC4\xC4\xBF\r\n\xB3 K\x94ln \xB3\r\n\xC0\xC4\xC4\xC4\xD9", TextReading::kCp437},
      {"code page 437 accents",
       "Gr\x81\xE1"
       "e",
       TextReading::kCp437},
      {"UTF-8 past a long ASCII stretch", big_ascii + "\xC3\xA9", TextReading::kUtf8},
  };
  for (const auto& c : cases) EXPECT_EQ(Reading(c.sample), c.want) << c.what;
}

// The file's reading takes only its first 64 KiB, leaves the position alone,
// and QUILCODEPAGE=437 reads every file as code page 437.
TEST(TextReading, FileSampleAndTheSetting) {
  char tmpl[] = "/tmp/quil-reading-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  pc::dos_configure("/", {}, dir);
  // é, then 漢 cut by the sample's end, then a bad byte past it.
  const std::string utf8_then_bad =
      std::string(pc::kReadingSample - 3, 'a') + "\xC3\xA9\xE6\xBC\xA2\xFF";
  const std::string bad_then_utf8 = std::string("\xFF").append(10, 'a').append("\xC3\xA9");
  struct {
    const char* name;
    std::string data;
    TextReading want;
  } files[] = {
      {"A.TXT", "\xC3\xA9t\xC3\xA9", TextReading::kUtf8},
      {"B.TXT", utf8_then_bad, TextReading::kUtf8},  // the bad byte lies past the sample
      {"C.TXT", bad_then_utf8, TextReading::kCp437},
      {"D.TXT", "", TextReading::kCp437},
  };
  for (auto& f : files) {
    std::ofstream(dir + "/" + f.name, std::ios::binary) << f.data;
    uint16_t h;
    ASSERT_TRUE(pc::int21_open(f.name, 0, &h)) << f.name;
    char first = 0;
    uint32_t got = 0;
    ASSERT_TRUE(pc::int21_read(h, &first, 1, &got));
    unsetenv("QUILCODEPAGE");
    EXPECT_EQ(pc::file_text_reading(h), f.want) << f.name;
    setenv("QUILCODEPAGE", "437", 1);
    EXPECT_EQ(pc::file_text_reading(h), TextReading::kCp437) << f.name;
    unsetenv("QUILCODEPAGE");
    // Reading goes on where it was.
    char next[2] = {};
    ASSERT_TRUE(pc::int21_read(h, next, 2, &got));
    EXPECT_EQ(std::string(next, got), f.data.substr(got == 0 ? 0 : 1, got)) << f.name;
    pc::int21_close(h);
    std::remove((dir + "/" + f.name).c_str());
  }
  rmdir(dir.c_str());
}

TEST(TextReading, NearestGlyphAndWidth) {
  const struct {
    char32_t c;
    uint8_t byte;
    int cells;
  } cases[] = {
      {U'\u00E9', 0x82, 1}, {U'\u03B2', 0xE1, 1},  // é; beta as the sharp s
      {U'\u0151', 0x94, 1}, {U'\u010D', 'c', 1},   // ő as ö; č as c
      {U'\u201C', '"', 1},  {U'\u2014', '-', 1},   // quotes and dashes
      {U'\u03BB', '?', 1},  {U'\u6F22', '?', 2},   // λ; 漢 is wide
      {U'\u0301', '?', 0},  {U'\U0001F600', '?', 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::nearest_cp437(c.c), c.byte) << unsigned(c.c);
    EXPECT_EQ(pc::char_cells(c.c), c.cells) << unsigned(c.c);
  }
}

// Raw printers get code page 437 where it has the character and '?' elsewhere;
// printer codes (bytes that are not UTF-8) pass unchanged.
TEST(TextReading, RawPrinterBytes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e aus K\xC3\xB6ln\r\n",
       "Gr\x81\xE1"
       "e aus K\x94ln\r\n"},
      {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", "????????"},
      {"\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90", "\xDA\xC4\xBF"},  // the header's box
      {"\xE6\xBC\xA2|e\xCC\x81|\xE2\x80\xA2", "??|e|?"},         // wide, a mark, a bullet
      {"\x1b"
       "E\x1b\x80\x0c\xFF",
       "\x1b"
       "E\x1b\x80\x0c\xFF"},  // codes
  };
  for (const auto& c : cases) {
    pc::Utf8ToCp437 conv;
    std::string out;
    conv.convert(c.in, &out);
    conv.finish(&out);
    EXPECT_EQ(out, c.out) << testing::PrintToString(c.in);
    // The same, one byte per write.
    pc::Utf8ToCp437 bytewise;
    std::string out2;
    for (char ch : c.in) bytewise.convert(std::string_view(&ch, 1), &out2);
    bytewise.finish(&out2);
    EXPECT_EQ(out2, c.out) << testing::PrintToString(c.in);
  }
  // A sequence still open at the end goes out unchanged.
  pc::Utf8ToCp437 conv;
  std::string out;
  conv.convert("ab\xE6\xBC", &out);
  conv.finish(&out);
  EXPECT_EQ(out, "ab\xE6\xBC");
}

}  // namespace
