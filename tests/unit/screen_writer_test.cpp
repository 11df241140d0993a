// The screen writer: mark-up, transparent spaces, the number writers and the
// text buffer as the program stores into it.
#include "screen/screen_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/video.h"
#include "screen/windows.h"
#include "state/settings_record.h"

namespace {

uint8_t ch_at(int row, int col) { return pc::video_ram[(row * 80 + col) * 2]; }
uint8_t attr_at(int row, int col) { return pc::video_ram[(row * 80 + col) * 2 + 1]; }

std::string text_at(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char(ch_at(row, col + i));
  return s;
}

class ScreenWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = kDefaultSettings;
    for (int i = 0; i < pc::kScreenCells; ++i) {
      pc::video_ram[2 * i] = '.';
      pc::video_ram[2 * i + 1] = 0x00;
    }
    set_window(0, 0, 24, 79);
    transparent_spaces = 0;
    cur_attr = 0x07;
  }
};

TEST_F(ScreenWriter, MarkUp) {
  struct Case {
    const char* text;
    int win_left;
    // Expected rows 0-2 from column 0, 12 cells each, and the end position.
    const char* row0;
    const char* row1;
    const char* row2;
    int end_row, end_col;
  };
  const Case cases[] = {
      // 01h highlights the next byte only; the tilde is an ordinary character.
      {"a\x01"
       "b~c",
       0, "ab~c........", "............", "............", 0, 4},
      // A 01h before 0Dh shows the 0Dh as a glyph and starts no new line.
      {"x\x01\ry", 2, "x\ry.........", "............", "............", 0, 3},
      // Two 0Dh leave an empty row and return to win_left both times.
      {"ab\r\rcd", 2, "ab..........", "............", "..cd........", 2, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    win_left = uint8_t(c.win_left);
    go_to(0, 0);
    write_text(c.text);
    EXPECT_EQ(text_at(0, 0, 12), c.row0) << c.text;
    EXPECT_EQ(text_at(1, 0, 12), c.row1) << c.text;
    EXPECT_EQ(text_at(2, 0, 12), c.row2) << c.text;
    EXPECT_EQ(cur_row, c.end_row) << c.text;
    EXPECT_EQ(cur_col, c.end_col) << c.text;
  }
}

TEST_F(ScreenWriter, HighlightedByteTakesHighlightColourOnly) {
  cur_attr = 0x1F;
  go_to(3, 0);
  write_text(
      "a\x01"
      "bc");
  EXPECT_EQ(attr_at(3, 0), 0x1F);
  EXPECT_EQ(attr_at(3, 1), settings.color_highlight);
  EXPECT_EQ(attr_at(3, 2), 0x1F);
  EXPECT_EQ(cur_attr, 0x1F);
}

TEST_F(ScreenWriter, TransparentSpacesKeepTheCell) {
  go_to(5, 10);
  write_text("XYZ");
  transparent_spaces = 1;
  cur_attr = 0x4E;
  go_to(5, 10);
  write_text("A B");
  EXPECT_EQ(text_at(5, 10, 3), "AYB");
  EXPECT_EQ(attr_at(5, 11), 0x07);
  EXPECT_EQ(attr_at(5, 12), 0x4E);
  EXPECT_EQ(cur_col, 13);
}

TEST_F(ScreenWriter, TextPastColumn79ContinuesOnTheNextRow) {
  go_to(7, 78);
  write_text("abcd");
  EXPECT_EQ(text_at(7, 78, 2), "ab");
  EXPECT_EQ(text_at(8, 0, 2), "cd");
  EXPECT_EQ(cur_col, 82);
}

// Past the last cell nothing is stored (the sanitizer build catches a stray store).
TEST_F(ScreenWriter, WritesBelowTheLastRowAreDropped) {
  go_to(24, 78);
  write_text("abcdefgh");
  EXPECT_EQ(text_at(24, 78, 2), "ab");
  EXPECT_EQ(output_offset, 4000 + 12);
}

TEST_F(ScreenWriter, ShadedTextReplacesOnlyLightShade) {
  go_to(0, 0);
  write_text_shaded(
      "\xB0"
      "a\xB0",
      0xDE);
  EXPECT_EQ(text_at(0, 0, 3),
            "\xDE"
            "a\xDE");
}

TEST_F(ScreenWriter, NumberWriters) {
  struct Case {
    bool second;
    uint8_t digits, suppress, pad;
    uint16_t value;
    const char* shown;
    uint8_t pad_after;
  };
  const Case cases[] = {
      // First writer: positions by num_digits, zeros by zero_suppress and zero_pad.
      {false, 1, 2, 0, 7, "7", 0},
      {false, 2, 2, 0, 5, " 5", 0},
      {false, 0, 2, 0, 42, "  42", 0},
      {false, 3, 2, 1, 42, "0042", 1},
      {false, 4, 0, 0, 42, "0042", 0},
      {false, 5, 2, 0, 65535, "65535", 0},
      {false, 4, 2, 0, 0, "    ", 0},
      {false, 4, 2, 1, 0, "0000", 1},
      {false, 4, 2, 0, 1005, "1005", 0},
      {false, 2, 2, 0, 123, "<3", 0},  // too large: the first position overflows
      // Second writer: zeros always as zero_pad says; zero_pad 1 afterwards
      // unless the units digit is 0.
      {true, 4, 0, 0, 345, " 345", 1},
      {true, 3, 0, 0, 0, "   ", 0},
      {true, 2, 0, 1, 0, "00", 1},
      {true, 9, 0, 0, 1536, " 1536", 1},
      {true, 4, 0, 0, 120, " 120", 0},
      {true, 1, 0, 0, 8, "8", 1},
  };
  for (const Case& c : cases) {
    SetUp();
    num_digits = c.digits;
    zero_suppress = c.suppress;
    zero_pad = c.pad;
    go_to(2, 0);
    if (c.second) {
      write_number2(c.value);
    } else {
      write_number(c.value);
    }
    const int n = int(std::strlen(c.shown));
    EXPECT_EQ(text_at(2, 0, n + 1), std::string(c.shown) + ".")
        << (c.second ? "second " : "first ") << c.value << " digits " << int(c.digits);
    EXPECT_EQ(cur_col, n);
    EXPECT_EQ(zero_pad, c.pad_after) << c.value;
  }
}

TEST_F(ScreenWriter, InvertAttrSwapsColoursAndKeepsBlinkAndIntensity) {
  const uint8_t cases[][2] = {{0x07, 0x70}, {0x1F, 0x79}, {0xCE, 0xEC}, {0x31, 0x13}};
  for (const auto& c : cases) {
    cur_attr = c[0];
    invert_attr();
    EXPECT_EQ(cur_attr, c[1]) << int(c[0]);
  }
}

TEST_F(ScreenWriter, CursorFlashToggleFlipsBlinkAndDrawsItsIndicator) {
  settings.color_cursor = 0x6E;
  cur_attr = 0x07;
  go_to(9, 9);
  ToggleCursorFlash();
  EXPECT_EQ(settings.color_cursor, 0xEE);
  EXPECT_EQ(ch_at(24, 70), 0x0F);
  EXPECT_EQ(attr_at(24, 70), 0xEE);
  ToggleCursorFlash();
  EXPECT_EQ(settings.color_cursor, 0x6E);
  EXPECT_EQ(attr_at(24, 70), settings.color_highlight);
  EXPECT_EQ(cur_row, 9);
  EXPECT_EQ(cur_col, 9);
  EXPECT_EQ(cur_attr, 0x07);
}

// Cursor, clearing and reading back go through the BIOS video services.
TEST_F(ScreenWriter, BiosServices) {
  cur_row = -1;
  cur_col = 5;
  set_cursor();
  uint8_t row = 99, col = 99;
  pc::int10_get_cursor_pos(&row, &col);
  EXPECT_EQ(cur_row, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 5);

  go_to(10, 20);
  write_text("AB CD       ");
  pc::int10_set_cursor_pos(10, 20);
  char name[13];
  std::memset(name, 'x', sizeof name);
  read_screen_text(name);
  EXPECT_EQ(std::memcmp(name, "AB\0CD\0\0\0\0\0\0\0\0", 13), 0);
  pc::int10_get_cursor_pos(&row, &col);
  EXPECT_EQ(col, 20);
  EXPECT_EQ(read_attr(), 0x07);

  set_window(10, 21, 11, 22);
  cur_attr = 0x5A;
  clear_window();
  EXPECT_EQ(text_at(10, 20, 4), "A  C");
  EXPECT_EQ(attr_at(11, 22), 0x5A);
  EXPECT_EQ(ch_at(11, 23), '.');

  clear_screen();
  EXPECT_EQ(ch_at(0, 0), ' ');
  EXPECT_EQ(attr_at(24, 79), 0x07);
}

}  // namespace
