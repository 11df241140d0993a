// The pull-down loop of the Set and Help menus and the small screen helpers
// their screens share.
#include "screen/pulldown.h"

#include "platform/idle.h"
#include "platform/keys.h"
#include "screen/input.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/settings_record.h"

// Runs a pull-down menu from its PulldownMenu description and supplies the small drawing and
// key-wait steps around it. RunPulldown draws the window and the bar, then loops: a click or a key
// becomes either an item number, handed to the description's act, or a Left or Right arrow, which
// closes the menu with the neighbour's number in menu_choice. The globals item_index and bar_row
// describe the painted bar, so MoveBar changes them together with the painting.
void RestoreScreenState(const SavedScreen& s) {
  RestoreScreen(s);
  set_cursor();
}

// win_left stays at col afterwards, so a caller that still needs its window must set it again, as
// RunPulldown does before it paints the bar.
void WriteAt(int row, int col, uint8_t attr, const char* text) {
  win_left = uint8_t(col);
  cur_attr = attr;
  go_to(row, col);
  write_text(text);
}

void PutAt(int row, int col, uint8_t attr, uint8_t c) {
  cur_attr = attr;
  go_to(row, col);
  put_char(c);
}

uint16_t WaitKey() {
  for (;;) {
    test_key();
    if (key_ready) return read_key();
    pc::int28_idle();
  }
}

namespace {

// Items count from 1 and sit on every second row: with first_row 2, item 3 is on row 2 + 2 * 2 =
// 6.
uint8_t ItemRow(const PulldownMenu& m, uint8_t item) {
  return uint8_t(m.first_row + 2 * (item - 1));
}

// The old row is painted back while bar_row still names it; updating bar_row first would leave the
// old bar highlighted.
void MoveBar(const PulldownMenu& m, uint8_t item) {
  paint_bar(bar_row, bar_attr);
  item_index = item;
  bar_row = ItemRow(m, item);
  paint_bar(bar_row, settings.color_highlight);
}

}  // namespace

void RunPulldown(const PulldownMenu& m) {
  menu_choice = m.number;
  const int8_t saved_row = cur_row;
  const uint8_t saved_col = cur_col;
  const uint8_t saved_attr = cur_attr;

  set_window(m.top, m.left, m.bottom, m.right);
  cur_attr = bar_attr;
  open_window();
  cur_attr = settings.color_normal;
  draw_frame();
  // The join piece opens the window's top edge into its title box.
  PutAt(m.top, m.join_col, settings.color_normal, 0xBC);
  for (int c = m.join_col + 1; c < m.join_col + 7; ++c) PutAt(m.top, c, settings.color_normal, ' ');
  PutAt(m.top, m.join_col + 7, settings.color_normal, 0xC8);

  const uint8_t last_row = ItemRow(m, m.item_count);
  x_min = uint16_t(m.left * 8);
  x_max = uint16_t(m.right * 8);
  y_min = uint16_t(m.first_row * 8);
  y_max = uint16_t(last_row * 8);
  mouse_set_area();

  WriteAt(m.first_row, m.text_col, bar_attr, m.items);
  // The selection bar covers the inside of the frame.
  set_window(m.top, uint8_t(m.left + 1), m.bottom, m.right);
  item_index = 1;
  bar_row = m.first_row;
  paint_bar(bar_row, settings.color_highlight);
  // A button still held down on entry would otherwise count as a pick in the first pass.
  wait_release();

  for (;;) {
    uint8_t chosen = 0;  // item to act on
    uint16_t key = 0;
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        break;
      }
      if (left_down) {
        wait_release();
        pick_item();
        // A pick to either side becomes an arrow key's code and takes the keyboard's path below.
        if (pick_side == 'l') {
          key = pc::kKeyLeft;
        } else if (pick_side == 'r') {
          key = pc::kKeyRight;
        } else if (pick_none || item_index < 1 || item_index > m.item_count) {
          continue;
        } else {
          chosen = item_index;
        }
      }
    }
    if (!chosen && !key) {
      test_key();
      if (!key_ready) {
        pc::int28_idle();
        continue;
      }
      key = read_key();
    }
    if (!chosen) {
      const uint8_t ch = to_upper(uint8_t(key & 0xFF));
      const uint8_t scan = uint8_t(key >> 8);
      if (ch == 0x1B) break;
      if (ch == 0x0D) {
        chosen = item_index;
      } else if (ch == 0 && scan == pc::kScanDown) {
        MoveBar(m, item_index >= m.item_count ? 1 : uint8_t(item_index + 1));
        continue;
      } else if (ch == 0 && scan == pc::kScanUp) {
        MoveBar(m, item_index <= 1 ? m.item_count : uint8_t(item_index - 1));
        continue;
      } else if (ch == 0 && scan == pc::kScanLeft) {
        menu_choice = m.left_choice;
        break;
      } else if (ch == 0 && scan == pc::kScanRight) {
        menu_choice = m.right_choice;
        break;
      } else {
        // The whole key code is passed on, scan code included. The bar moves first, so the item is
        // highlighted while it runs.
        chosen = m.item_of_key(key);
        if (!chosen) continue;
        MoveBar(m, chosen);
      }
    }
    if (m.act(chosen)) break;
    // An item's own screen may have changed the window, and the bar needs these bounds again.
    set_window(m.top, uint8_t(m.left + 1), m.bottom, m.right);
    if (m.bar_home_after_act && item_index != 1) MoveBar(m, 1);
  }

  close_window();
  cur_attr = saved_attr;
  go_to(saved_row, saved_col);
  set_cursor();
  mouse_default_area();
}
