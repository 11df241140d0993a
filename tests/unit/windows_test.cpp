// The window stack, the frame, the selection bar and the mouse pick of an item.
#include "screen/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/video.h"
#include "screen/input.h"
#include "state/program_state.h"
#include "state/settings_record.h"

namespace {

using Screen = std::vector<uint8_t>;

Screen snapshot() { return Screen(pc::video_ram, pc::video_ram + sizeof pc::video_ram); }

uint8_t ch_at(int row, int col) { return pc::video_ram[(row * 80 + col) * 2]; }
uint8_t attr_at(int row, int col) { return pc::video_ram[(row * 80 + col) * 2 + 1]; }

// Draws a recognisable pattern inside the current window.
void scribble(uint8_t seed) {
  for (int r = win_top; r <= win_bottom; ++r) {
    for (int c = win_left; c <= win_right; ++c) {
      pc::video_ram[(r * 80 + c) * 2] = uint8_t(seed + r + c);
      pc::video_ram[(r * 80 + c) * 2 + 1] = seed;
    }
  }
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = kDefaultSettings;
    while (window_depth() > 0) close_window();
    set_window(0, 0, 24, 79);
    scribble(0x40);
  }
};

TEST_F(Windows, NestedWindowsRestoreExactlyInReverseOrder) {
  struct Rect {
    uint8_t top, left, bottom, right;
  };
  const Rect rects[] = {{2, 5, 20, 60}, {8, 30, 24, 79}, {0, 0, 10, 40}};
  std::vector<Screen> before;
  uint8_t seed = 1;
  for (const Rect& r : rects) {
    before.push_back(snapshot());
    set_window(r.top, r.left, r.bottom, r.right);
    cur_attr = 0x17;
    ASSERT_TRUE(open_window());
    draw_frame();
    scribble(seed++);
  }
  EXPECT_EQ(window_depth(), 3);
  for (int i = 2; i >= 0; --i) {
    close_window();
    EXPECT_EQ(snapshot(), before[size_t(i)]) << "closing window " << i;
    EXPECT_EQ(win_top, rects[i].top);
    EXPECT_EQ(win_right, rects[i].right);
  }
  EXPECT_EQ(window_depth(), 0);
  const Screen now = snapshot();
  close_window();  // empty stack: nothing happens
  EXPECT_EQ(snapshot(), now);
}

TEST_F(Windows, FrameIsDoubleLineOnTheBorderOnly) {
  set_window(3, 10, 6, 14);
  cur_attr = 0x1E;
  const uint8_t inside = ch_at(4, 11);
  draw_frame();
  const char* rows[] = {"\xC9\xCD\xCD\xCD\xBB", "\xBA", "\xBA", "\xC8\xCD\xCD\xCD\xBC"};
  EXPECT_EQ(ch_at(3, 10), 0xC9);
  for (int c = 10; c <= 14; ++c) {
    EXPECT_EQ(ch_at(3, c), uint8_t(rows[0][c - 10]));
    EXPECT_EQ(ch_at(6, c), uint8_t(rows[3][c - 10]));
    EXPECT_EQ(attr_at(6, c), 0x1E);
  }
  EXPECT_EQ(ch_at(4, 10), 0xBA);
  EXPECT_EQ(ch_at(5, 14), 0xBA);
  EXPECT_EQ(ch_at(4, 11), inside);
  EXPECT_EQ(ch_at(2, 10), uint8_t(0x40 + 2 + 10));
}

// With no room left an open saves nothing, and its close must not restore the
// window opened before it.
TEST_F(Windows, FailedOpenDoesNotUnwindTheOuterWindow) {
  int opened = 0;
  set_window(0, 0, 24, 79);
  while (open_window()) ++opened;
  ASSERT_GE(opened, 2);
  scribble(0x11);
  const Screen inner = snapshot();
  close_window();  // matches the open that failed
  EXPECT_EQ(snapshot(), inner);
  EXPECT_EQ(window_depth(), opened);
  while (window_depth() > 0) close_window();
}

TEST_F(Windows, OpenRejectsARectangleOffTheScreen) {
  set_window(20, 70, 26, 79);
  EXPECT_FALSE(open_window());
  close_window();
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(Windows, PaintBarRecoloursOnlyFromLeftToBeforeRight) {
  set_window(4, 10, 12, 20);
  const Screen before = snapshot();
  for (uint8_t row = 0; row < 4; ++row) paint_bar(row, 0x70);
  EXPECT_EQ(snapshot(), before);
  cur_attr = 0x33;
  paint_bar(6, 0x70);
  EXPECT_EQ(cur_attr, 0x33);
  EXPECT_EQ(attr_at(6, 9), 0x40);
  for (int c = 10; c < 20; ++c) {
    EXPECT_EQ(attr_at(6, c), 0x70) << c;
    EXPECT_EQ(ch_at(6, c), uint8_t(0x40 + 6 + c));
  }
  EXPECT_EQ(attr_at(6, 20), 0x40);
}

TEST_F(Windows, PickItemByPointerPosition) {
  struct Case {
    uint8_t menu;
    uint16_t x, y;
    uint8_t side, none, item, bar;
  };
  // Items from row 6 every second row: frame columns 16 and 32 (x 128, 256).
  const Case cases[] = {
      {kMenuFile, 128, 64, 'l', 0, 9, 9},  // left frame column
      {kMenuFile, 256, 64, 'r', 0, 9, 9},  // right frame column
      {kMenuFile, 160, 48, 0, 0, 1, 6},    // row 6: item 1
      {kMenuFile, 160, 64, 0, 0, 2, 8},    // row 8: item 2
      {kMenuFile, 160, 56, 0, 1, 9, 9},    // row 7 between items: nothing
      {kMenuFile, 160, 40, 0, 0, 0, 4},    // above item 1: item 0
      {kMenuFile, 160, 176, 0, 1, 9, 9},   // past item 8
      {kMenuDrive, 160, 64, 0, 0, 9, 9},   // the X Drive menu picks its rows itself
  };
  for (const Case& c : cases) {
    menu_choice = c.menu;
    x_min = 128;
    x_max = 256;
    y_min = 48;
    mouse_x = c.x;
    mouse_y = c.y;
    item_index = 9;
    bar_row = 9;
    set_window(5, 16, 20, 32);
    pick_item();
    EXPECT_EQ(pick_side, c.side) << c.x << "," << c.y;
    EXPECT_EQ(pick_none, c.none) << c.x << "," << c.y;
    EXPECT_EQ(item_index, c.item) << c.x << "," << c.y;
    EXPECT_EQ(bar_row, c.bar) << c.x << "," << c.y;
  }
}

}  // namespace
