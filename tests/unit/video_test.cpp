// Video: the BIOS services over the text buffer, and how cells look on a terminal.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/cell_look.h"
#include "platform/mouse_driver.h"
#include "platform/video_state.h"

namespace pc {
namespace {

// Fills each row with its own letter ('A' row 0 ...) in attribute 07h.
void FillRows() {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      // A cell takes two bytes, character first and attribute second, so row 3, column 78 starts
      // at byte (3 * 80 + 78) * 2 = 636. Ch and At repeat this arithmetic and must change along
      // with it.
      video_ram[(r * 80 + c) * 2] = uint8_t('A' + r);
      video_ram[(r * 80 + c) * 2 + 1] = 0x07;
    }
}
char Ch(int r, int c) { return char(video_ram[(r * 80 + c) * 2]); }
uint8_t At(int r, int c) { return video_ram[(r * 80 + c) * 2 + 1]; }

TEST(Video, ScrollMovesOnlyTheWindowAndBlanksTheNewLines) {
  FillRows();
  // The arguments are line count, fill attribute, top, left, bottom and right, with both edges
  // inside the window. Row 2 takes row 3's 'D', row 4 takes row 5's 'F', and row 5 becomes blank
  // in 1Eh.
  int10_scroll_up(1, 0x1E, 2, 10, 5, 20);
  EXPECT_EQ(Ch(2, 10), 'D');
  EXPECT_EQ(Ch(4, 20), 'F');
  EXPECT_EQ(Ch(5, 15), ' ');
  EXPECT_EQ(At(5, 15), 0x1E);
  EXPECT_EQ(Ch(2, 9), 'C');   // left of the window
  EXPECT_EQ(Ch(2, 21), 'C');  // right of it
  EXPECT_EQ(Ch(6, 15), 'G');  // below it

  // The first scroll changed rows 2 to 5, so the letters are laid down again before the other
  // direction is checked.
  FillRows();
  int10_scroll_down(2, 0x70, 0, 0, 24, 79);
  EXPECT_EQ(Ch(0, 0), ' ');
  EXPECT_EQ(Ch(1, 79), ' ');
  EXPECT_EQ(At(1, 79), 0x70);
  EXPECT_EQ(Ch(2, 0), 'A');
  EXPECT_EQ(Ch(24, 0), 'W');
}

TEST(Video, ScrollCountZeroOrBeyondTheWindowClearsItAndEdgesAreClamped) {
  // Clamped to the screen, the window is rows 20 to 24, five high. The counts are thus the special
  // zero, exactly the height, and far beyond it; all three must leave the same blank window.
  for (uint8_t lines : {0, 5, 200}) {
    FillRows();
    int10_scroll_up(lines, 0x07, 20, 70, 200, 200);  // bottom and right past the screen
    EXPECT_EQ(Ch(20, 70), ' ') << int(lines);
    EXPECT_EQ(Ch(24, 79), ' ') << int(lines);
    // These two cells touch the window from above and from the left, so they catch a clear that is
    // one row or column too wide.
    EXPECT_EQ(Ch(19, 70), 'T') << int(lines);
    EXPECT_EQ(Ch(24, 69), 'Y') << int(lines);
  }
  FillRows();
  int10_scroll_up(0, 0x07, 10, 10, 5, 20);  // top below bottom: nothing
  EXPECT_EQ(Ch(10, 10), 'K');
}

TEST(Video, CellServicesWorkAtTheCursor) {
  FillRows();
  int10_set_cursor_pos(3, 78);
  // Four cells from column 78 cover (3, 78), (3, 79), (4, 0) and (4, 1), which leaves (4, 2) with
  // its 'E'.
  int10_write_cell('x', 0x4E, 4);  // runs on into the next row
  EXPECT_EQ(Ch(3, 78), 'x');
  EXPECT_EQ(Ch(4, 1), 'x');
  EXPECT_EQ(At(4, 1), 0x4E);
  EXPECT_EQ(Ch(4, 2), 'E');
  // The attribute comes back in the high byte and the character in the low one. Finding the 'x'
  // here also needs the cursor to have stayed at the first cell written.
  EXPECT_EQ(int10_read_cell(), 0x4E00 | 'x');
  uint8_t row, col;
  int10_get_cursor_pos(&row, &col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 78);

  int10_set_cursor_pos(24, 79);
  // This is cell 24 * 80 + 79 = 1999, the last of 2000, so just one of the 100 fits.
  int10_write_cell('z', 0x07, 100);  // stops at the end of the page
  EXPECT_EQ(Ch(24, 79), 'z');
}

TEST(Video, DisplayKindDecidesSegmentAdapterAndStatusPort) {
  video::state.mono = false;
  EXPECT_EQ(bios_video_segment(), kSegmentColour);
  EXPECT_EQ(video_adapter_code(), 0x88);
  EXPECT_EQ(bios_crt_status_port(), 0x3DA);
  video::state.mono = true;
  EXPECT_EQ(bios_video_segment(), kSegmentMono);
  EXPECT_EQ(video_adapter_code(), 0x81);
  EXPECT_EQ(bios_crt_status_port(), 0x3BA);
  // The display kind is global state shared with other tests. A failed EXPECT does not leave the
  // function, so this reset still runs.
  video::state.mono = false;
  // A retrace wait (while bit 0 is 1, then while it is 0) ends at once.
  const uint8_t a = read_display_status(), b = read_display_status();
  // Two successive reads must differ in bit 0, whichever value comes first; that lets both wait
  // loops finish.
  EXPECT_NE(a & 1, b & 1);
}

TEST(Video, CursorShapeHidesFromStartLine20h) {
  int10_set_cursor_shape(6, 7);
  EXPECT_TRUE(video::cursor_visible());
  int10_set_cursor_shape(0x20, 0);
  EXPECT_FALSE(video::cursor_visible());
}

TEST(CellLook, AttributesOnColourAndMonochromeDisplays) {
  using look::Palette;
  struct Row {
    // On the 16-colour palette the low four bits are the foreground, the next three the background
    // and the top bit blink: 9Fh gives 15 on 1, blinking. With 8 colours, foreground 14 becomes 6
    // plus bold.
    uint8_t attr;
    Palette palette;
    look::Style want;
  };
  // Style fields: fg, bg, bold, blink, underline, reverse, blank.
  const Row rows[] = {
      {0x1E, Palette::kColour16, {14, 1, false, false, false, false, false}},
      {0x9F, Palette::kColour16, {15, 1, false, true, false, false, false}},
      {0x1E, Palette::kColour8, {6, 1, true, false, false, false, false}},
      {0x07, Palette::kMono, {7, 0, false, false, false, false, false}},
      {0x01, Palette::kMono, {7, 0, false, false, true, false, false}},
      {0x09, Palette::kMono, {7, 0, true, false, true, false, false}},
      {0x0F, Palette::kMono, {7, 0, true, false, false, false, false}},
      {0x70, Palette::kMono, {7, 0, false, false, false, true, false}},
      {0xF0, Palette::kMono, {7, 0, false, true, false, true, false}},
      {0x87, Palette::kMono, {7, 0, false, true, false, false, false}},
      {0x1E, Palette::kMono, {7, 0, true, false, false, false, false}},
      {0x00, Palette::kMono, {7, 0, false, false, false, false, true}},
      {0x08, Palette::kMono, {7, 0, false, false, false, false, true}},
      {0x80, Palette::kMono, {7, 0, false, false, false, false, true}},
      {0x88, Palette::kMono, {7, 0, false, false, false, false, true}},
  };
  for (const Row& r : rows) {
    const look::Style s = look::style_of(r.attr, r.palette);
    SCOPED_TRACE(testing::Message() << std::hex << int(r.attr) << " palette " << int(r.palette));
    EXPECT_EQ(s.fg, r.want.fg);
    EXPECT_EQ(s.bg, r.want.bg);
    EXPECT_EQ(s.bold, r.want.bold);
    EXPECT_EQ(s.blink, r.want.blink);
    EXPECT_EQ(s.underline, r.want.underline);
    EXPECT_EQ(s.reverse, r.want.reverse);
    EXPECT_EQ(s.blank, r.want.blank);
  }
  // PC order (blue 1, brown 6) against the terminal's (red 1, blue 4).
  EXPECT_EQ(look::terminal_colour(1), 4);
  // Bits 0 and 2 trade places and the intensity bit stays: 6 (110) becomes 3 (011), and 9 (1001)
  // becomes 12 (1100).
  EXPECT_EQ(look::terminal_colour(4), 1);
  EXPECT_EQ(look::terminal_colour(6), 3);
  EXPECT_EQ(look::terminal_colour(9), 12);
}

TEST(CellLook, GlyphsWithoutUtf8) {
  // {byte, character, line drawing}
  const struct {
    uint8_t ch;
    char c;
    // When true, the character selects a glyph from the terminal's line-drawing set, where 'q' is
    // a horizontal line; when false, it is printed as it stands.
    bool acs;
  } rows[] = {{0x00, ' ', false}, {0xFF, ' ', false}, {'A', 'A', false}, {0xC4, 'q', true},
              {0xCD, 'q', true},  {0xBA, 'x', true},  {0xC9, 'l', true}, {0xBC, 'j', true},
              {0xCE, 'n', true},  {0xB1, 'a', true},  {0xDB, '0', true}, {0x81, 'u', false},
              {0x9A, 'U', false}, {0xF9, '~', true},  {0x18, '-', true}, {0x19, '.', true}};
  for (const auto& r : rows) {
    const look::Fallback f = look::fallback_of(r.ch);
    EXPECT_EQ(f.c, r.c) << std::hex << int(r.ch);
    EXPECT_EQ(f.acs, r.acs) << std::hex << int(r.ch);
  }
  // The counter is an int because a uint8_t would wrap before 256 and never end the loop. Each
  // byte must give printable ASCII, since a control character would disturb the terminal.
  for (int b = 0; b < 256; ++b) {
    const look::Fallback f = look::fallback_of(uint8_t(b));
    EXPECT_TRUE(f.c >= 0x20 && f.c < 0x7F) << b;
  }
}

TEST(CellLook, PointerXorsTheAttributeOnly) {
  // The mask FFFFh keeps all bits and 7700h flips bits in the high byte alone: 1Eh ^ 77h = 69h,
  // while the character 41h stays.
  const mouse::Pointer p{true, 0, 0, 0xFFFF, 0x7700};
  EXPECT_EQ(mouse::apply_pointer(0x1E41, p), 0x6941);
  EXPECT_EQ(mouse::apply_pointer(0x0720, p), 0x7020);
}

}  // namespace
}  // namespace pc
