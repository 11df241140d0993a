// The View pull-down under the menu bar: "[V]iew file" or back out, with its
// own keys and clicks.
#include "platform/idle.h"
#include "platform/keys.h"
#include "screen/input.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/settings_record.h"
#include "viewer/viewer.h"

namespace {

// Runs a small menu of two entries and leaves the answer in the shared menu_choice. view_menu
// saves cursor, attribute and pointer, draws the box, then polls keys before the mouse until one
// of them ends the loop; select_entry repaints both rows when the selection changes. Each way out
// passes through the same closing steps, which put the saved state back. Positions are text cells,
// and the mouse counts eight units to a cell.
constexpr uint8_t kTop = 4, kLeft = 15, kBottom = 10, kRight = 32;
constexpr uint8_t kViewRow = 6, kAbortRow = 8, kTextCol = 17;

void put_at(int row, int col, uint8_t c) {
  go_to(row, col);
  put_char(c);
}

// The selected entry in color_highlight, the other in bar_attr (columns 16 to 31).
void select_entry(int entry) {
  set_window(kTop, kLeft + 1, kBottom, kRight);
  paint_bar(kViewRow, entry == 0 ? settings.color_highlight : bar_attr);
  paint_bar(kAbortRow, entry == 1 ? settings.color_highlight : bar_attr);
}

}  // namespace

void view_menu() {
  // Stands as the answer for backing out: Esc, Enter on Abort and the right button leave it
  // unchanged.
  menu_choice = kMenuView;
  const int8_t saved_row = cur_row;
  const uint8_t saved_col = cur_col;
  const uint8_t saved_attr = cur_attr;
  mouse_read();
  const uint16_t pointer_x = mouse_x, pointer_y = mouse_y;

  set_window(kTop, kLeft, kBottom, kRight);
  cur_attr = bar_attr;
  open_window();
  cur_attr = settings.color_normal;
  draw_frame();
  // The top edge opens into the View title of the menu bar.
  put_at(kTop, kLeft, 0xBA);
  for (int c = kLeft + 1; c <= 22; ++c) put_at(kTop, c, ' ');
  put_at(kTop, 23, 0xC8);
  cur_attr = bar_attr;
  go_to(kViewRow, kTextCol);
  write_text("[\x01V]iew file");
  go_to(kAbortRow, kTextCol);
  // Split because a hex escape takes in all hex digits after it: E or c right behind \x01 would
  // become part of the number.
  write_text(
      "[\x01"
      "E\x01s\x01"
      "c]  Abort");
  int entry = 0;
  select_entry(entry);

  x_min = kLeft * 8;
  x_max = kRight * 8;
  y_min = kViewRow * 8;
  y_max = kAbortRow * 8;
  mouse_set_area();
  // A button still held from before would otherwise count as a click here.
  wait_release();

  for (;;) {
    test_key();
    if (key_ready) {
      const uint16_t key = read_key();
      const uint8_t ch = to_upper(uint8_t(key));
      const uint8_t scan = uint8_t(key >> 8);
      if (ch == 'V' || (ch == 0x0D && entry == 0)) {
        menu_choice = kMenuViewFile;
        break;
      }
      if (ch == 0x0D) break;
      if (ch == 0 && (scan == pc::kScanDown || scan == pc::kScanUp)) {
        // With two entries, up and down both just swap 0 and 1.
        entry = 1 - entry;
        select_entry(entry);
        continue;
      }
      if (ch == 0x1B) break;
      if (ch == 0 && scan == pc::kScanLeft) {
        menu_choice = kMenuQuit;
        break;
      }
      if (ch == 0 && scan == pc::kScanRight) {
        menu_choice = kMenuPrint;
        break;
      }
      continue;
    }
    if (mouse_present) {
      mouse_read();
      if (left_down) {
        // The box's rules answer a click in it; one outside it is ignored.
        const int y = mouse_y / 8, x = mouse_x / 8;
        const bool in_box = y >= kTop && y <= kBottom && x >= kLeft && x <= kRight;
        wait_release();
        if (!in_box) continue;
        // mouse_to_cell answers in cur_row and cur_col, so the cursor's own values are kept and
        // put back.
        const int8_t row = cur_row;
        const uint8_t col = cur_col;
        mouse_to_cell();
        const int click_row = cur_row, click_col = cur_col;
        cur_row = row;
        cur_col = col;
        // Frame columns are tested before rows: a click at row 6, column 15 picks Quit, not the
        // file.
        if (click_col == kLeft) {
          menu_choice = kMenuQuit;
        } else if (click_col == kRight) {
          menu_choice = kMenuPrint;
        } else if (click_row == kViewRow) {
          menu_choice = kMenuViewFile;
        }
        break;
      }
      if (right_down) {
        wait_release();
        break;
      }
    }
    pc::int28_idle();
  }

  close_window();
  cur_attr = saved_attr;
  go_to(saved_row, saved_col);
  set_cursor();
  // The area is reset first, as the saved pointer may lie outside the menu's limits.
  mouse_default_area();
  mouse_x = pointer_x;
  mouse_y = pointer_y;
  mouse_set_pos();
}
