// Drives and directories: the X Drive and Dir pull-downs, the change of
// directory (listed or typed), making a directory, renaming and deleting the
// entry under the cursor.
#include "files/drives.h"

#include <cstring>

#include "files/file_screen.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/screen_writer.h"
#include "screen/slot_page.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

uint8_t current_drive = 2;
uint8_t drive_count = 5;
uint8_t drive_count_high = 0;
char dir_path[80] = {};

using namespace fileops;

namespace {

constexpr int kDriveRows = 17;          // drive letters shown at once, rows 7-23
constexpr uint8_t kDriveListTop = 7;    // row of the first listed drive
constexpr uint8_t kDeletedAttr = 0x4E;  // yellow on red: the delete prompt and a deleted slot
constexpr uint8_t kDeletedGlyph = 0xB1;

// Takes a typed answer at (row, col) with the text cursor shown.
void take_entry(int row, int col, uint8_t* buf) {
  go_to(row, col);
  set_cursor();
  cursor_show();
  read_line(buf);
  cursor_hide();
}

// The current directory of the default drive as DOS gives it (no drive, no
// leading backslash); empty in the root or when the drive fails.
void read_cwd(char* buf64) {
  if (!pc::int21_get_cwd(0, buf64)) buf64[0] = '\0';
}

bool is_directory(const char* name) {
  uint8_t attr = 0;
  return pc::int21_get_attr(name, &attr) && attr == pc::kAttrDirectory;
}

// --- The X Drive pull-down -------------------------------------------------

// The drive letters from `top` on rows 7 onwards, and the bar on the chosen one.
void draw_drive_list(int top, int chosen) {
  const int shown = drive_count < kDriveRows ? drive_count : kDriveRows;
  for (int i = 0; i < shown; ++i) {
    const char label[3] = {char('A' + top + i), ':', '\0'};
    text_at(kDriveListTop + i, 43, bar_attr, label);
    paint_bar(uint8_t(kDriveListTop + i), bar_attr);
  }
  paint_bar(uint8_t(kDriveListTop + chosen - top), settings.color_highlight);
}

// The current drive and the count of drives as DOS now has them (a directory
// too deep for a DOS path adds a drive).
void TakeCurrentDrive() {
  current_drive = pc::int21_get_drive();
  drive_count = pc::int21_set_drive(current_drive);
  drive_count_high = drive_count > 16 ? uint8_t(drive_count - 16) : 0;
}

// Makes drive d current and tests it; an invalid drive shows "  Drive Error " on
// the bar's row and the drive of before stays current.
void select_drive(uint8_t d, uint8_t bar_line) {
  const uint8_t before = pc::int21_get_drive();
  drive_count = pc::int21_set_drive(d);
  uint32_t free_space = 0;
  if (!pc::int21_free_space(uint8_t(d + 1), &free_space)) {
    text_at(bar_line, 15, settings.color_highlight, "  Drive Error ");
    delay(90);
    pc::int21_set_drive(before);
  }
  TakeCurrentDrive();
}

}  // namespace

namespace fileops {

void char_at(int row, int col, uint8_t attr, uint8_t c) {
  cur_attr = attr;
  go_to(row, col);
  put_char(c);
}

SavedScreen save_screen() {
  return {cur_row, cur_col, cur_attr, win_top, win_left, win_bottom, win_right};
}

void restore_screen(const SavedScreen& s) {
  set_window(s.top, s.left, s.bottom, s.right);
  cur_attr = s.attr;
  go_to(s.row, s.col);
  set_cursor();
}

void text_at(int row, int col, uint8_t attr, const char* s) {
  cur_attr = attr;
  go_to(row, col);
  write_text(s);
}

void clear_area(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
  set_window(top, left, bottom, right);
  cur_attr = attr;
  clear_window();
}

void open_box(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t fill,
              uint8_t frame_attr) {
  set_window(top, left, bottom, right);
  cur_attr = fill;
  open_window();
  cur_attr = frame_attr;
  draw_frame();
}

uint16_t wait_key() {
  for (;;) {
    test_key();
    if (key_ready) return read_key();
    pc::int28_idle();
  }
}

// The join piece that opens a pull-down's top edge into its title box.
void draw_join(uint8_t col, int blanks) {
  char_at(4, col, settings.color_normal, 0xBC);
  for (int i = 1; i <= blanks; ++i) put_char(' ');
  put_char(0xC8);
}

void confine_mouse(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  x_min = uint16_t(left * 8);
  x_max = uint16_t(right * 8);
  y_min = uint16_t(top * 8);
  y_max = uint16_t(bottom * 8);
  mouse_set_area();
}

void append(char* dst, size_t dst_size, const char* s) {
  size_t n = std::strlen(dst);
  while (*s && n + 1 < dst_size) dst[n++] = *s++;
  dst[n] = '\0';
}

}  // namespace fileops

bool typed_text(const uint8_t* buf, char* out, int out_size) {
  out[0] = '\0';
  const uint8_t count = buf[1];
  if (count == kCancelled) return false;
  const uint8_t* text = buf + 2;
  int n = 0;
  while (n < count && n < out_size - 1 && text[n] != 0x0D) {
    out[n] = char(text[n]);
    ++n;
  }
  out[n] = '\0';
  return n > 0;
}

PulldownResult run_pulldown(uint8_t first_row, uint8_t count, const char* hot_keys) {
  auto move_bar = [&](uint8_t item) {
    paint_bar(bar_row, bar_attr);
    item_index = item;
    bar_row = uint8_t(first_row + 2 * (item - 1));
    paint_bar(bar_row, settings.color_highlight);
  };
  item_index = 1;
  bar_row = first_row;
  paint_bar(bar_row, settings.color_highlight);
  wait_release();
  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        return kPulldownAbort;
      }
      if (left_down) {
        wait_release();
        pick_item();
        if (pick_side == 'l') return kPulldownLeft;
        if (pick_side == 'r') return kPulldownRight;
        if (!pick_none && item_index >= 1 && item_index <= count) return kPulldownItem;
        continue;
      }
    }
    test_key();
    if (!key_ready) {
      pc::int28_idle();
      continue;
    }
    const uint16_t key = read_key();
    const uint8_t ch = to_upper(uint8_t(key & 0xFF));
    const uint8_t scan = uint8_t(key >> 8);
    if (ch == 0x1B) return kPulldownAbort;
    if (ch == 0x0D) return kPulldownItem;
    if (ch == 0) {
      if (scan == pc::kScanDown) move_bar(item_index >= count ? 1 : uint8_t(item_index + 1));
      if (scan == pc::kScanUp) move_bar(item_index <= 1 ? count : uint8_t(item_index - 1));
      if (scan == pc::kScanLeft) return kPulldownLeft;
      if (scan == pc::kScanRight) return kPulldownRight;
      continue;
    }
    for (uint8_t k = 1; k <= count; ++k) {
      if (hot_keys[k - 1] && ch == uint8_t(hot_keys[k - 1])) {
        move_bar(k);
        return kPulldownItem;
      }
    }
  }
}

void DriveMenu() {
  menu_choice = kMenuDrive;
  const SavedScreen saved = save_screen();
  const uint8_t bottom = drive_count + 7 < 24 ? uint8_t(drive_count + 7) : 24;
  open_box(4, 32, bottom, 55, bar_attr, settings.color_normal);
  draw_join(38, 9);
  confine_mouse(6, 32, 6, 55);
  text_at(5, 33, bar_attr, "Enter letter of Drive");
  if (mouse_present) {
    transparent_spaces = 1;
    text_at(6, 33, uint8_t(settings.color_cursor & 0x7F), "[~\x19~] [~\x18~]  [~Enter~]");
    transparent_spaces = 0;
  }
  set_window(4, 33, bottom, 55);  // the bar covers columns 33-54
  int top = 0, chosen = 0;
  draw_drive_list(top, chosen);
  // A click on the menu bar opened it: that button is not a click on the box.
  wait_release();

  enum { kNone, kChoose, kAbort, kLeft, kRight } outcome = kNone;
  int pick = 0;
  auto down = [&] {
    if (chosen + 1 < drive_count) {
      ++chosen;
      if (chosen - top >= kDriveRows) ++top;
    } else {
      chosen = top = 0;
    }
    draw_drive_list(top, chosen);
  };
  auto up = [&] {
    if (chosen > 0) {
      --chosen;
      if (chosen < top) --top;
    } else {
      chosen = drive_count - 1;
      top = drive_count > kDriveRows ? drive_count - kDriveRows : 0;
    }
    draw_drive_list(top, chosen);
  };
  while (outcome == kNone) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        outcome = kAbort;
        continue;
      }
      if (left_down && !mouse_in_area()) {  // off the key row: nothing to act on
        wait_release();
        continue;
      }
      if (left_down) {
        const int col = mouse_x / 8;
        scroll_delay();
        if (col <= 32) {
          outcome = kLeft;
        } else if (col >= 55) {
          outcome = kRight;
        } else if (col <= 37) {
          down();
        } else if (col >= 39 && col <= 43) {
          up();
        } else if (col >= 45) {
          pick = chosen;
          outcome = kChoose;
        } else {
          wait_release();  // between two buttons: nothing to act on, nothing to repeat
        }
        continue;
      }
    }
    test_key();
    if (!key_ready) {
      pc::int28_idle();
      continue;
    }
    const uint16_t key = read_key();
    const uint8_t ch = to_upper(uint8_t(key & 0xFF));
    const uint8_t scan = uint8_t(key >> 8);
    if (ch == 0x1B) {
      outcome = kAbort;
    } else if (ch == 0x0D) {
      pick = chosen;
      outcome = kChoose;
    } else if (ch >= 'A' && ch <= 'Z') {
      pick = ch - 'A';
      outcome = kChoose;
    } else if (ch == 0 && scan == pc::kScanDown) {
      down();
    } else if (ch == 0 && scan == pc::kScanUp) {
      up();
    } else if (ch == 0 && scan == pc::kScanLeft) {
      outcome = kLeft;
    } else if (ch == 0 && scan == pc::kScanRight) {
      outcome = kRight;
    }
  }
  if (outcome == kChoose) select_drive(uint8_t(pick), uint8_t(kDriveListTop + chosen - top));
  close_window();
  restore_screen(saved);
  mouse_default_area();
  if (outcome == kLeft) menu_choice = kMenuGap;
  if (outcome == kRight) menu_choice = kMenuDir;
  if (outcome == kChoose) drive_changed = 1;
}

void DirMenu() {
  menu_choice = kMenuDir;
  ReadSlotName();
  const SavedScreen saved = save_screen();
  open_box(4, 45, 10, 70, bar_attr, settings.color_normal);
  draw_join(48, 5);
  confine_mouse(6, 45, 8, 70);
  win_left = 48;  // the second item starts a new row at column 48
  text_at(6, 48, bar_attr,
          "[\x01"
          "D] change Dir\r\r[\x01"
          "Esc] Abort");
  set_window(4, 46, 10, 70);  // the bar covers columns 46-69
  const PulldownResult result = run_pulldown(6, 2, "D\x1B");
  close_window();
  restore_screen(saved);
  mouse_default_area();
  if (result == kPulldownLeft) menu_choice = kMenuDrive;
  if (result == kPulldownRight) menu_choice = kMenuSet;
  if (result == kPulldownItem && item_index == 1) {
    ChangeDirectory();
    dir_changed = 1;
  }
}

void ChangeDirectory() {
  if (is_directory(current_name)) {
    EnterListedDirectory();
    if (!pc::int21_chdir(dir_path)) beep(kToneError);
    TakeCurrentDrive();  // a directory too deep for a DOS path has a drive of its own
    return;
  }
  const SavedScreen saved = save_screen();
  open_box(20, 0, 23, 79, settings.color_highlight, settings.color_highlight);
  text_at(21, 1, settings.color_highlight, "  Enter new path: ");
  clear_area(22, 1, 22, 70, 0x07);
  set_window(20, 0, 23, 79);
  cur_attr = 0x07;
  take_entry(22, 1, &path_buffer_dir.max);
  char typed[66];
  if (typed_text(path_buffer_dir, typed, sizeof typed)) {
    // Every typed path counts from the root of the current drive.
    for (char* p = typed; *p; ++p) {
      if (*p == '/') *p = '\\';
    }
    dir_path[0] = '\0';
    if (typed[0] != '\\') append(dir_path, sizeof dir_path, "\\");
    append(dir_path, sizeof dir_path, typed);
    const size_t n = std::strlen(dir_path);
    if (n > 0 && dir_path[n - 1] == '\\') dir_path[n - 1] = '\0';
    // A lone backslash leaves an empty path, which names no directory.
    if (dir_path[0] == '\0' || !pc::int21_chdir(dir_path)) beep(kToneError);
    TakeCurrentDrive();
  }
  close_window();
  restore_screen(saved);
}

void EnterListedDirectory() {
  char cwd[64];
  read_cwd(cwd);
  dir_path[0] = '\\';
  dir_path[1] = '\0';
  if (std::strcmp(current_name, ".") == 0) {
    append(dir_path, sizeof dir_path, ".");
  } else if (std::strcmp(current_name, "..") == 0) {
    append(dir_path, sizeof dir_path, cwd);
    char* last = std::strrchr(dir_path, '\\');
    if (last == dir_path) {
      dir_path[1] = '\0';
    } else {
      *last = '\0';
    }
  } else {
    if (cwd[0]) {
      append(dir_path, sizeof dir_path, cwd);
      append(dir_path, sizeof dir_path, "\\");
    }
    append(dir_path, sizeof dir_path, current_name);
  }
}

void MakeDirectory() {
  flush_keys();
  const SavedScreen saved = save_screen();
  open_box(7, 7, 14, 73, settings.color_highlight, settings.color_highlight);
  text_at(8, 9, settings.color_highlight, "Enter name of the new directory to reside in ");
  char where[70] = {char('A' + current_drive), ':', '\\', '\0'};
  char cwd[64];
  read_cwd(cwd);
  append(where, sizeof where, cwd);
  text_at(9, 9, settings.color_highlight, where);
  cur_attr = settings.color_highlight;
  take_entry(11, 9, &new_dir_buffer.max);
  if (new_dir_buffer.count != kCancelled) {
    char name[22];
    typed_text(new_dir_buffer, name, sizeof name);
    rescan_request = 1;
    if (!pc::int21_mkdir(name)) {
      rescan_request = 0;
      beep(kToneError);
      text_at(12, 9, settings.color_highlight, " Can not make the directory: ");
      write_text(name);
      wait_key_or_click();
      wait_release();
    }
  }
  close_window();
  restore_screen(saved);
  cursor_hide();
}

void RenameEntry() {
  ReadSlotName();
  uint8_t attr = 0;
  if (!pc::int21_get_attr(current_name, &attr)) {
    beep(kToneError);
    return;
  }
  const bool dir = attr == pc::kAttrDirectory;
  const SavedScreen saved = save_screen();
  open_box(9, 0, 12, 77, settings.color_highlight, settings.color_highlight);
  text_at(9, 2, settings.color_highlight, " RENAME ");
  text_at(10, 2, settings.color_highlight, dir ? "<DIR> " : "");
  write_text(current_name);
  write_text(">");
  text_at(11, 2, settings.color_highlight, dir ? "<DIR> " : "");
  take_entry(cur_row, cur_col, &path_buffer_redirect.max);
  close_window();
  restore_screen(saved);
  char new_name[66];
  // A cancelled or empty entry names nothing and never reaches the rename.
  const bool ok = typed_text(path_buffer_redirect, new_name, sizeof new_name) &&
                  pc::int21_rename(current_name, new_name);
  if (ok) {
    rescan_request = 1;
  } else {
    beep(kToneError);
  }
}

void DeleteUnderCursor() {
  ReadSlotName();
  const SavedScreen saved = save_screen();
  clear_area(1, 1, 1, 78, kDeletedAttr);
  text_at(1, 8, kDeletedAttr, " DELETE  FILE?  (y/n) ");
  text_at(1, 51, kDeletedAttr, current_name);
  bool remove = false;
  for (;;) {
    const uint8_t ch = to_upper(uint8_t(wait_key() & 0xFF));
    if (ch == 'Y') {
      remove = true;
      break;
    }
    if (ch == 'N' || ch == 0x1B) break;
  }
  bool deleted = false;
  if (remove) {
    clear_area(1, 10, 1, 78, kDeletedAttr);
    text_at(1, 8, kDeletedAttr, " DELETING FILE ...");
    if (is_directory(current_name)) {
      deleted = pc::int21_rmdir(current_name);
    } else {
      deleted = pc::int21_delete(current_name);
    }
    if (!deleted) {
      text_at(1, 9, kDeletedAttr, "File NOT Deleted. ");
      beep(kToneDone);
      beep(kToneError);
      beep(kToneDone);
      beep(kToneError);
    }
  }
  clear_area(1, 1, 1, 78, settings.color_normal);
  restore_screen(saved);
  DrawFreeSpace();
  restore_screen(saved);
  if (deleted) {
    last_command = 'e';
    // The glyph cell shows the slot as deleted; its attribute stays.
    const int cell = (saved.row * pc::kScreenCols + saved.col + 12) * 2;
    mouse_hide();
    pc::video_ram[cell] = kDeletedGlyph;
    mouse_show();
  }
}
