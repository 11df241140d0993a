// Start-up, the main command loop with the chain of pull-down menus, the print
// wrapper, the Quit menu and the orderly exit.
#include "start/main_loop.h"

#include <cstring>
#include <string>

#include "files/copy_move.h"
#include "files/directory.h"
#include "files/drives.h"
#include "files/file_check.h"
#include "files/file_list.h"
#include "files/file_screen.h"
#include "help/help.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/idle.h"
#include "platform/keys.h"
#include "platform/printer_job.h"
#include "platform/video.h"
#include "print/print_channel.h"
#include "print/print_commands.h"
#include "print/print_job.h"
#include "print/print_menu.h"
#include "screen/input.h"
#include "screen/screen_writer.h"
#include "screen/slot_page.h"
#include "screen/windows.h"
#include "settings/settings_screen.h"
#include "start/commands.h"
#include "start/settings_file.h"
#include "start/video_detect.h"
#include "state/commands.h"
#include "state/settings_record.h"
#include "viewer/viewer.h"

namespace {

constexpr uint8_t kEsc = 0x1B, kEnter = 0x0D;
// A scan that keeps failing (the start drive gone) is shown as it stands after
// this many fresh tries instead of retrying for ever.
constexpr int kScanRetries = 3;
constexpr size_t kReasonWidth = 75;  // a printer failure's reason: columns 3 to 77

// The Dir or X Drive menu ran in this cycle: the refresh keeps the remembered
// pointer position.
bool drive_or_dir_ran = false;

struct SavedCursor {
  int8_t row;
  uint8_t col, attr;
  uint8_t top, left, bottom, right;
};

SavedCursor save_cursor() {
  return {cur_row, cur_col, cur_attr, win_top, win_left, win_bottom, win_right};
}

void restore_cursor(const SavedCursor& s) {
  cur_row = s.row;
  cur_col = s.col;
  cur_attr = s.attr;
  set_window(s.top, s.left, s.bottom, s.right);
  set_output_pos();
  set_cursor();
}

// Blanks a rectangle in attr; the cursor, attribute and window stay as they were.
void blank_rect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
  const SavedCursor s = save_cursor();
  set_window(top, left, bottom, right);
  cur_attr = attr;
  clear_window();
  restore_cursor(s);
}

void rebuild_file_screen() {
  const int8_t keep_row = cur_row;
  const uint8_t keep_col = cur_col;
  for (int attempt = 0;; ++attempt) {
    ClearMarkTable();
    scan_error = 0;
    rescan_request = 0;
    bar_attr = settings.color_mark;
    set_window(0, 0, 24, 79);
    cur_attr = settings.color_normal;
    clear_window();
    set_window(0, 0, 2, 79);
    draw_frame();
    set_window(0, 0, 24, 79);
    ScanDirectory();
    SortEntries(first_file, pass_count);
    ShowPageFromTop();
    go_to(5, 1);
    set_cursor();
    PaintSlot(settings.color_cursor);
    if (!scan_error || attempt + 1 >= kScanRetries) break;
  }
  RedrawStatus();
  DrawPathLine();
  if (last_command == 'E' || last_command == 'e') {
    cur_row = keep_row;
    cur_col = keep_col;
    set_output_pos();
  } else {
    go_to(5, 1);
    mouse_default_area();
    if (mouse_present && !drive_or_dir_ran) {
      mouse_read();
      saved_mouse_x = mouse_x;
      saved_mouse_y = mouse_y;
    }
  }
  set_window(0, 0, 24, 79);
  cur_attr = settings.color_normal;
}

}  // namespace

void redirect_command() {
  menu_choice = kMenuPrint;
  query_entry_kind();
  if (entry_kind == kEntryFile) {
    RedirectToFile();
  } else {
    ShowNotTextFile();
  }
}

namespace {

// Runs one pull-down and what it chose. Returns true when the screen must be
// rebuilt; menu_choice then names the next menu, or the menu's own number when
// the cycle ends.
bool run_menu(uint8_t m) {
  menu_choice = m;
  switch (m) {
    case kMenuView:
      view_menu();
      if (menu_choice == kMenuViewFile) {
        ReadSlotName();
        view_file(current_name);
        sort_label_quiet = 1;
      }
      return false;
    case kMenuPrint:
      print_target = 0;
      PrintMenu();
      if (print_target == 3) {
        redirect_command();
      } else if (print_target != 0) {
        run_print_job();
        menu_choice = kMenuPrint;
      }
      return false;
    case kMenuFile:
      file_op_copy_or_move = 0;
      file_op_delete_all = 0;
      short_write = 0;
      FileMenu();
      if (file_op_copy_or_move) {
        CopyMarked();
        if (short_write) ShowDiskFull();
        DrawPathLine();
      }
      if (file_op_delete_all) {
        DeleteMarked();
        return true;
      }
      return false;
    case kMenuDrive:
      drive_changed = 0;
      drive_or_dir_ran = true;
      DriveMenu();
      return drive_changed != 0;
    case kMenuDir:
      dir_changed = 0;
      drive_or_dir_ran = true;
      ReadSlotName();
      DirMenu();
      return dir_changed != 0;
    case kMenuSet:
      SetMenu();
      return refresh_request != 0;
    case kMenuHelp:
      HelpMenu();
      return false;
    case kMenuQuit:
      quit_menu();
      if (quit_answer == 'Y') shutdown();
      return false;
    default:
      return false;
  }
}

}  // namespace

bool run_menu_chain(uint8_t m) {
  for (;;) {
    if (run_menu(m)) return true;
    const uint8_t next = menu_choice;
    if (next == m || next < kMenuView || next > kMenuQuit) return false;
    // 4 lies between File and X Drive: it is the one the user walked towards.
    if (next == kMenuGap) {
      m = m == kMenuDrive ? kMenuFile : kMenuDrive;
    } else {
      m = next;
    }
  }
}

bool open_entry() {
  const uint8_t attr = cur_attr;
  cur_attr = settings.color_normal;
  DrawInfoLine();
  cur_attr = attr;
  if (!info_line_on) blank_rect(1, 1, 1, 65, settings.color_normal);
  query_entry_kind();
  return run_menu_chain(entry_kind == kEntryFile ? kMenuView : kMenuDir);
}

namespace {

// One cycle of the main loop; true when the screen must be rebuilt.
bool run_cycle() {
  last_command = 0;
  refresh_request = 0;
  print_now = 0;
  page_range_print = 0;
  drive_or_dir_ran = false;
  mouse_x = saved_mouse_x;
  mouse_y = saved_mouse_y;
  mouse_set_pos();
  flush_keys();

  uint16_t command = FileListInput();
  // A feature the key handler asked for runs over the file list; then the
  // handler's loop goes on, or the handler leaves the list and the cycle ends.
  while (command >= kFirstFeatureCommand) {
    const CommandRow* row = find_command(command);
    if (row != nullptr) row->run();
    if (row != nullptr && row->list_goes_on) {
      command = FileListInput();
    } else {
      LeaveFileList();
      command = 0;
    }
  }
  if (refresh_request) return true;

  const CommandRow* row = find_command(uint8_t(command & 0xFF));
  return row != nullptr && row->run();
}

void read_start_dir() {
  if (!pc::int21_get_cwd(0, start_dir)) start_dir[0] = '\0';
  start_dir[sizeof start_dir - 1] = '\0';
}

}  // namespace

[[noreturn]] void startup() {
  pc::frontend::set_orderly_quit(shutdown);  // a quit asked for while the screen is not shown
  init_video();
  detect_adapter();
  mouse_reset();
  mouse_init_cursor();
  const uint16_t version = pc::int21_get_version();
  dos_major = uint8_t(version & 0xFF);
  dos_minor = uint8_t(version >> 8);
  save_kbd_flags();
  printer_handle = pc::kStdPrinterHandle;
  TogglePrinterPort();
  TogglePrinterPort();
  build_settings_path();
  cursor_hide();
  pc::int21_get_date(&today.date);
  pc::int21_get_time(&today.time);
  clear_screen();

  current_drive = pc::int21_get_drive();
  startup_drive = current_drive;
  drive_count = pc::int21_set_drive(current_drive);
  drive_count_high = drive_count > 16 ? uint8_t(drive_count - 16) : 0;
  read_start_dir();

  load_settings();
  if (settings.sort_mode > 2) settings.sort_mode = 0;
  InitSortLabel();

  pc::int21_set_drive(startup_drive);
  return_to_start_dir();
  read_start_dir();

  if (settings.pause_at_title != 0) show_title_screen();
  mouse_home();
  mouse_show();
  refresh_file_screen();
}

[[noreturn]] void refresh_file_screen() {
  rebuild_file_screen();
  main_loop();
}

[[noreturn]] void main_loop() {
  for (;;) {
    if (rescan_request == 1) {
      rescan_request = 0;
      rebuild_file_screen();
    }
    if (run_cycle()) rebuild_file_screen();
  }
}

void run_print_job() {
  ResetJobState();
  const SavedCursor s = save_cursor();
  cur_attr = settings.color_highlight;

  printer_error = 0;
  uint16_t handle = 0;
  const char* device = device_name ? device_name : (settings.printer_port == 1 ? "Lpt2" : "Lpt1");
  const bool opened = pc::int21_open(device, 1, &handle);
  if (opened) {
    printer_handle = handle;
  } else {
    printer_error = 7;
    beep(kToneError);
  }
  if (printer_error == 0) RunJob();

  page_number = 1;
  beep(kToneDone);
  const bool codes_off = print_to_file && settings.redirect_codes_off == 1;
  if (abort_request != 4 && printer_error == 0 && !codes_off) {
    SendEndCode();
    FlushControl();
  }
  print_now = 0;
  page_range_print = 0;
  // The printer first: a printer command that failed reports it at the close.
  if (opened) FinishPrinterJob();
  if (opened && !pc::int21_close(printer_handle) && pc::dos_error() != pc::kDosInvalidHandle) {
    printer_error = 7;
    beep(kToneError);
  }
  for (uint16_t h = 4; h <= 18; ++h) pc::int21_close(h);

  restore_cursor(s);
  cur_attr = settings.color_highlight;
  DrawMenuBar();
  DrawPathLine();

  if (printer_error == 7) {
    const SavedCursor m = save_cursor();
    set_window(1, 1, 3, 78);
    cur_attr = 0x40;
    clear_window();
    go_to(2, 2);
    write_text(" Printer not ready. Press a key");
    // Why, in the printer's own words (lp's first line of errors), cut to fit
    // inside the box.
    const std::string reason = pc::printer_failure_text();
    if (!reason.empty()) {
      go_to(3, 2);
      put_char(' ');
      for (size_t i = 0; i < reason.size() && i < kReasonWidth; ++i) put_char(uint8_t(reason[i]));
    }
    beep(kToneError);
    wait_key_or_click();
    wait_release();
    // The message covered the information line and the menu bar: both return.
    set_window(1, 1, 3, 78);
    cur_attr = settings.color_normal;
    clear_window();
    restore_cursor(m);
    RedrawStatus();
    DrawPathLine();
  }
  printer_error = 0;
  text_write_failed = 0;
  DrawMenuBar();
  DrawPathLine();
  restore_cursor(s);
}

void quit_menu() {
  menu_choice = kMenuQuit;
  quit_answer = 0;
  const SavedCursor s = save_cursor();
  set_window(4, 56, 11, 79);
  cur_attr = settings.color_mark;
  open_window();
  cur_attr = settings.color_normal;
  draw_frame();
  // Joins the window to the Quit box of the menu bar.
  go_to(4, 68);
  put_char(0xBC);
  for (int i = 0; i < 10; ++i) put_char(' ');
  put_char(0xBA);
  win_left = 57;
  cur_attr = settings.color_mark;
  go_to(5, 57);
  write_text("  Quit Quillmate?\r\r       [Y]es\r\r       [N]o");

  x_min = 448;
  x_max = 632;
  y_min = 56;
  y_max = 72;
  mouse_set_area();
  constexpr uint8_t kYesRow = 7, kNoRow = 9;
  bar_row = kYesRow;
  item_index = 1;
  paint_bar(bar_row, settings.color_highlight);
  wait_release();

  uint8_t answer = 0;
  while (answer == 0) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        answer = 'N';
        break;
      }
      if (left_down) {
        const uint16_t col = mouse_x / 8, row = mouse_y / 8;
        const bool inside = mouse_in_area();
        wait_release();
        if (!inside) {  // anywhere outside the menu answers Esc
          answer = kEsc;
          break;
        }
        if (col == 56) {
          menu_choice = kMenuHelp;
          break;
        }
        if (col == 79) {
          menu_choice = kMenuView;
          break;
        }
        answer = row == kYesRow ? 'Y' : kEsc;
        break;
      }
    }
    test_key();
    if (!key_ready) {
      pc::int28_idle();
      continue;
    }
    const uint16_t key = read_key();
    const uint8_t c = to_upper(uint8_t(key & 0xFF));
    const uint8_t scan = uint8_t(key >> 8);
    if (c == kEsc) {
      answer = kEsc;
    } else if (c == kEnter) {
      answer = bar_row == kYesRow ? 'Y' : kEsc;
    } else if (c == 'Y' || c == 'N') {
      answer = c;
    } else if (c == 0 && (scan == pc::kScanDown || scan == pc::kScanUp)) {
      paint_bar(bar_row, bar_attr);
      bar_row = bar_row == kYesRow ? kNoRow : kYesRow;
      item_index = bar_row == kYesRow ? 1 : 2;
      paint_bar(bar_row, settings.color_highlight);
    } else if (c == 0 && scan == pc::kScanRight) {
      menu_choice = kMenuView;
      break;
    } else if (c == 0 && scan == pc::kScanLeft) {
      menu_choice = kMenuHelp;
      break;
    }
  }
  quit_answer = answer;
  close_window();
  restore_cursor(s);
  mouse_default_area();
  wait_release();
}

[[noreturn]] void shutdown() {
  if (mouse_present) {
    mouse_reset();
    mouse_hide();
  }
  pc::int21_set_drive(startup_drive);
  return_to_start_dir();

  clear_screen();
  set_window(1, 7, 20, 79);
  cur_attr = 0x07;
  clear_window();
  cur_row = 3;
  cur_col = 7;
  if (settings.clear_screen_at_exit == 1) {
    clear_screen();
    cur_row = 0;
    cur_col = 0;
    pc::video_clear_host_screen_at_exit(true);
  }
  set_output_pos();
  set_cursor();
  cursor_show();

  save_settings();
  pc::int21_set_drive(startup_drive);
  return_to_start_dir();
  restore_kbd_flags();
  if (settings_save_failed == 1) show_settings_path_message();
  // Settings that could not be written are a failure the caller can see.
  pc::int21_exit(settings_save_failed == 1 ? 1 : 0);
}

void return_to_start_dir() {
  char path[1 + sizeof start_dir] = "\\";
  for (size_t i = 0; i + 1 < sizeof start_dir && start_dir[i]; ++i) path[i + 1] = start_dir[i];
  if (pc::int21_chdir(path)) {
    return_failed = 0;
  } else {
    return_failed = 1;
    beep(kToneError);
  }
}
