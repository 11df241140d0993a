// The mouse driver: reset, pointer counter, limits, buttons and press counters.
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include "platform/mouse_driver.h"

namespace pc {
namespace {

using Xy = std::pair<uint16_t, uint16_t>;

class Mouse : public testing::Test {
 protected:
  void SetUp() override {
    mouse::set_present(true, 3);
    uint16_t b;
    int33_reset(&b);
    mouse::host_release(7, 0, 0);
    for (uint16_t btn = 0; btn < 3; ++btn) int33_get_presses(btn, &b, &b, &b, &b);
  }
  uint16_t Buttons() {
    uint16_t b, x, y;
    int33_get_state(&b, &x, &y);
    return b;
  }
  std::pair<uint16_t, uint16_t> Pos() {
    uint16_t b, x, y;
    int33_get_state(&b, &x, &y);
    return {x, y};
  }
};

TEST_F(Mouse, ResetTellsWhetherADriverIsThere) {
  uint16_t buttons = 0;
  EXPECT_EQ(int33_reset(&buttons), 0xFFFF);
  EXPECT_EQ(buttons, 3);
  mouse::set_present(false, 0);
  EXPECT_EQ(int33_reset(&buttons), 0);
  EXPECT_EQ(buttons, 0);
  mouse::host_press(1, 2, 2);  // an absent driver hears nothing
  mouse::set_present(true, 3);
  EXPECT_EQ(Buttons(), 0);
}

TEST_F(Mouse, PointerShowsOnlyWhenTheCounterIsBackAtZero) {
  EXPECT_FALSE(mouse::pointer().shown);  // hidden after a reset
  int33_show_pointer();
  EXPECT_TRUE(mouse::pointer().shown);
  int33_show_pointer();  // a show while shown does not count
  int33_hide_pointer();
  EXPECT_FALSE(mouse::pointer().shown);
  int33_hide_pointer();
  int33_show_pointer();
  EXPECT_FALSE(mouse::pointer().shown);
  int33_show_pointer();
  EXPECT_TRUE(mouse::pointer().shown);
}

// A terminal click is reported where it landed; the limits confine only the
// pointer drawn and the positions the program sets.
TEST_F(Mouse, ClicksReadWhereTheyLandAndOnlyThePointerKeepsToTheLimits) {
  mouse::host_move(5, 13);
  EXPECT_EQ(Pos(), Xy(104, 40));
  int33_set_x_limits(624, 8);  // given the wrong way round
  int33_set_y_limits(24, 192);
  int33_show_pointer();
  mouse::host_press(1, 0, 0);
  EXPECT_EQ(Pos(), Xy(0, 0));
  EXPECT_EQ(mouse::pointer().row, 3);
  EXPECT_EQ(mouse::pointer().col, 1);
  uint16_t state, count, x, y;
  int33_get_presses(0, &state, &count, &x, &y);
  EXPECT_EQ(Xy(x, y), Xy(0, 0));
  mouse::host_release(7, 99, 99);  // beyond the screen: its last cell
  EXPECT_EQ(Pos(), Xy(632, 192));
  EXPECT_EQ(mouse::pointer().col, 78);
  int33_set_pos(0, 1000);
  EXPECT_EQ(Pos(), Xy(8, 192));
  int33_set_x_limits(100, 200);  // the pointer moves into new limits
  EXPECT_EQ(Pos().first, 100);
  EXPECT_EQ(mouse::pointer().col, 12);
}

TEST_F(Mouse, ButtonsAndPressCounters) {
  mouse::host_press(1, 3, 4);
  mouse::host_press(4, 3, 5);  // middle as well
  EXPECT_EQ(Buttons(), 5);
  mouse::host_release(1, 3, 6);
  EXPECT_EQ(Buttons(), 4);
  mouse::host_release(7, 3, 6);
  mouse::host_press(1, 7, 8);
  mouse::host_release(7, 7, 8);

  uint16_t state, count, x, y;
  int33_get_presses(0, &state, &count, &x, &y);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(x, 64);  // where the last press was
  EXPECT_EQ(y, 56);
  int33_get_presses(0, &state, &count, &x, &y);
  EXPECT_EQ(count, 0);  // counted since the last call
  int33_get_presses(1, &state, &count, &x, &y);
  EXPECT_EQ(count, 0);
  int33_get_presses(2, &state, &count, &x, &y);
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace pc
