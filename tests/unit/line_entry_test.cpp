// The decimal converter, the 3-digit writer and the cursor moves of the line
// editor. Typing itself is exercised through the program in the scenarios.
#include "screen/line_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/video.h"
#include "screen/screen_writer.h"
#include "state/settings_record.h"

namespace {

// A buffer as the editor leaves it: count, text, 0Dh, NUL.
InputBuffer<65> typed(const char* text, uint8_t count) {
  InputBuffer<65> b;
  b.count = count;
  const size_t n = std::strlen(text);
  std::memcpy(b.text, text, n);
  b.text[n] = 0x0D;
  b.text[n + 1] = 0;
  return b;
}

TEST(ParseDecimal, ValuesAndFailures) {
  settings = kDefaultSettings;
  settings.sound_off = 1;
  struct Case {
    const char* text;
    bool ok;
    uint16_t value;
  };
  const Case cases[] = {
      {"0", true, 0},         {"7", true, 7},      {"999", true, 999},  {"00042", true, 42},
      {"65535", true, 65535}, {"65536", false, 0}, {"99999", false, 0}, {"123456", false, 0},
      {"", false, 0},         {"1a", false, 0},    {" 1", false, 0},    {"-1", false, 0},
  };
  for (const Case& c : cases) {
    const InputBuffer<65> b = typed(c.text, uint8_t(std::strlen(c.text)));
    uint16_t value = 0xBEEF;
    EXPECT_EQ(parse_decimal(b, &value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // A cancelled entry is no number, whatever text it kept.
  uint16_t value = 0;
  EXPECT_FALSE(parse_decimal(typed("12", kCancelled), &value));
}

std::string cells(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char(pc::video_ram[(row * 80 + col + i) * 2]);
  return s;
}

TEST(Write3Digits, LeadingZerosBlankUnitsAlwaysShown) {
  const std::pair<uint16_t, const char*> cases[] = {{0, "  0"},   {7, "  7"},   {40, " 40"},
                                                    {100, "100"}, {120, "120"}, {999, "999"}};
  for (const auto& [n, shown] : cases) {
    go_to(3, 10);
    write_3digits(n);
    EXPECT_EQ(cells(3, 10, 3), shown) << n;
    EXPECT_EQ(cur_col, 13);
  }
}

TEST(CursorMoves, WrapAtRowEnds) {
  go_to(4, 79);
  cursor_advance();
  EXPECT_EQ(cur_row, 5);
  EXPECT_EQ(cur_col, 0);
  EXPECT_EQ(output_offset, (5 * 80) * 2);
  cursor_back();
  EXPECT_EQ(cur_row, 4);
  EXPECT_EQ(cur_col, 79);
  go_to(0, 0);
  cursor_back();
  EXPECT_EQ(cur_row, 0);
  EXPECT_EQ(cur_col, 0);
  cur_attr = 0x07;
  pc::video_ram[2] = 'x';
  cursor_advance_blank();
  EXPECT_EQ(cur_col, 1);
  EXPECT_EQ(pc::video_ram[2], ' ');
}

}  // namespace
