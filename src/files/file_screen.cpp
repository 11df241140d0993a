// The frame around the file list (path line, header box with the menu bar,
// free space; the margins and the status line are screen/frame_fields.h) and
// the file list's input loop.
//
// The frame and the modules below it call each other on purpose: the scan, the
// list page, the drive commands and copy/move redraw parts of the frame (free
// space, path line, status) at the moments the screen shows them change, and
// the frame shows their state (free space, the page hint). Cutting the circle
// would only put callbacks between them.
#include "files/file_screen.h"

#include <cstring>

#include "files/directory.h"
#include "files/drives.h"
#include "files/file_check.h"
#include "files/file_list.h"
#include "files/list_find.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "screen/frame_fields.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/screen_cells.h"
#include "screen/slot_page.h"
#include "state/commands.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

constexpr const char* kTitle = " QUILLMATE V6.0 ";
constexpr const char* kPageDnHint = "[~Page Dn~]";
constexpr uint8_t kKeyCharEsc = 0x1B, kKeyCharEnter = 0x0D, kKeyCharTab = 0x09;
constexpr uint16_t kNumLockBit = 0x20;  // of the shift-state byte at 0040:0017
constexpr int kPathFirstCol = 29, kPathLastCol = 78;

// Columns of the vertical bars between the menu bar's items; a click on a bar
// belongs to the item right of it.
constexpr int kMenuBars[] = {16, 23, 31, 38, 48, 54, 61, 68};

// The header box of rows 2 to 4 as one mark-up text: the divider that joins
// the frame of rows 0-2, the menu bar with room for the margins, the bottom edge.
const char* HeaderBoxText() {
  static char text[3 * 81 + 16];
  if (text[0] != '\0') return text;
  char divider[81], bottom[81];
  std::memset(divider, 0xCD, 80);
  std::memset(bottom, 0xCD, 80);
  divider[0] = char(0xCC);
  divider[79] = char(0xB9);
  bottom[0] = char(0xC8);
  bottom[79] = char(0xBC);
  for (int col : kMenuBars) {
    divider[col] = char(col == 38 ? 0xCE : 0xCB);
    bottom[col] = char(0xCA);
  }
  divider[80] = bottom[80] = '\0';
  const char menu[] =
      "\xBAL:    R:       \xBA \x01View \xBA \x01Print \xBA \x01"
      "File \xBA \x01X Drive \xBA \x01"
      "Dir \xBA \x01Set  \xBA \x01Help \xBA \x01Quit     \xBA";
  std::strcpy(text, divider);
  std::strcat(text, "\r");
  std::strcat(text, menu);
  std::strcat(text, "\r");
  std::strcat(text, bottom);
  return text;
}

uint8_t Flip(uint8_t v) { return v == 1 ? 0 : 1; }

// Right-aligned decimal in `width` cells, leading zeros blank (0 shows as blanks).
void PutNumber(int row, int col, uint8_t attr, uint32_t value, int width) {
  char cells[10];
  char digits[12];
  format_decimal(value, digits);
  int n = int(std::strlen(digits));
  if (value == 0) n = 0;
  for (int i = 0; i < width; ++i) {
    int at = i - (width - n);
    cells[i] = at >= 0 ? digits[at] : ' ';
  }
  put_bytes(row, col, attr, cells, width);
}

// Shown with the drive, ':' and '\': the current directory, or its end when
// the whole does not fit before the frame corner.
void DrawPath(uint8_t drive) {
  char cwd[260] = {};
  if (!pc::int21_get_cwd(0, cwd)) cwd[0] = '\0';
  cwd[sizeof cwd - 1] = '\0';
  char shown[kPathLastCol - kPathFirstCol + 2];
  const int room = kPathLastCol - kPathFirstCol + 1;  // 50 cells
  int len = int(std::strlen(cwd));
  shown[0] = char('A' + drive);
  shown[1] = ':';
  if (3 + len <= room) {
    shown[2] = '\\';
    std::memcpy(shown + 3, cwd, size_t(len) + 1);
  } else {
    // "C:..." and the last components, starting at a backslash where one fits.
    const int tail_room = room - 5;
    const char* tail = cwd + len - tail_room;
    const char* bs = std::strchr(tail, '\\');
    if (bs != nullptr) tail = bs;
    std::memcpy(shown + 2, "...", 3);
    std::strcpy(shown + 5, tail);
  }
  put_text(0, kPathFirstCol, settings.color_mark, shown);
}

}  // namespace

void DrawMenuBar() {
  clear_area(3, 0, 3, 79, settings.color_normal);
  SavedScreen s = SaveScreen();
  set_window(2, 0, 24, 79);
  cur_attr = settings.color_normal;
  transparent_spaces = 0;
  go_to(2, 0);
  write_text(HeaderBoxText());
  RestoreScreen(s);
  put_text(2, 3, settings.color_today, ":Margins:");
  DrawMargins();
  put_cell(0, 38, settings.color_normal, 0xCB);
}

void DrawFreeSpace() {
  put_text(1, 65, settings.color_highlight, "              ");
  ReadFreeSpace(pc::int21_get_drive());
  char cells[8];
  format_byte_cells(free_bytes, free_bytes == 0xFFFFFFFFu, cells);
  put_bytes(1, 69, settings.color_mark, cells, 8);
}

void RedrawStatus() {
  DrawMenuBar();
  DrawFreeSpace();
  char cwd[260] = {};
  bool root = !pc::int21_get_cwd(0, cwd) || cwd[0] == '\0';
  if (!root && page_wrapped) put_text(5, 1, settings.color_highlight, ".  ROOT    ");
  DrawStatusLine();
  if (next_shown >= 113) put_text(4, 1, settings.color_mark, kPageDnHint);
}

void DrawPathLine() {
  put_text(0, 24, settings.color_mark, "PATH:");
  DrawPath(pc::int21_get_drive());
  put_text(0, 1, settings.color_mark, kTitle);
}

namespace {

constexpr int kLoop = -1;  // the key was handled; the input loop goes on

// The title, or "Copies:" and the count while the cursor is on a marked file.
void DrawTitle() {
  put_text(0, 1, settings.color_mark, kTitle);
  if (cur_row >= kListTop && cur_row <= kListBottom && slot_is_marked(cur_row, cur_col)) {
    clear_area(0, 0, 0, 16, settings.color_mark);
    put_text(0, 1, settings.color_mark, "Copies:");
    PutNumber(0, 9, settings.color_mark, slot_copies[slot_index(cur_row, cur_col)], 5);
  }
}

// A framed notice in color_normal for 90 hundredths of a second.
void TimedBox(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, int row, int col,
              const char* text, bool notice_beep) {
  SavedScreen s = SaveScreen();
  set_window(top, left, bottom, right);
  cur_attr = settings.color_normal;
  bool saved = open_window();
  draw_frame();
  put_text(row, col, settings.color_normal, text);
  if (notice_beep) beep(kToneDone);
  delay(90);
  if (saved) close_window();
  RestoreScreen(s);
}

// Keeps the screen as it is for 90 hundredths of a second, or until a key
// (taken: it only ends the wait), so that a notice the user asked for can be read.
void HoldNotice() {
  constexpr uint8_t kStep = 5;  // hundredths of a second between two looks at the keyboard
  for (int waited = 0; waited < 90; waited += kStep) {
    if (peek_key()) {
      read_key();
      return;
    }
    delay(kStep);
  }
}

void Space(bool from_mouse) {
  if (list_nonempty) ToggleMark();
  if (settings.auto_mark_advance != 0) {
    CursorDown();
    if (from_mouse) {
      SavedScreen s = SaveScreen();
      mouse_pos_from_cursor();
      mouse_set_pos();
      RestoreScreen(s);
      pc::int28_idle();  // the button stays down: let its release come in
    }
  } else {
    wait_release();
  }
}

void StatusLineClick(int col) {
  switch (col) {
    case 70:
      ToggleCursorFlash();
      break;
    case 72:
      ToggleSound();
      break;
    case 74:
      ToggleAutoMark();
      break;
    case 76:
      settings.print_line_numbers = Flip(settings.print_line_numbers);
      DrawIndicator(76, '#', settings.print_line_numbers != 0);
      break;
    case 78:
      settings.filter_on = Flip(settings.filter_on);
      DrawIndicator(78, 0x15, settings.filter_on != 0);
      break;
    default:
      if (col >= 1 && col <= 12)
        settings.print_mode = settings.print_mode >= 3 ? 0 : uint8_t(settings.print_mode + 1);
      else if (col >= 14 && col <= 26)
        ToggleHeaderQuietly();
      else if (col >= 28 && col <= 40)
        ToggleMarkAll();
      else if (col >= 42 && col <= 68)
        ToggleBoxGraphics();
      break;
  }
  wait_release();
  DrawStatusLine();
}

// The menu bar letter under a left click on rows 0-3, 'M' for the margins
// field, 0 for the frame column.
char MenuBarLetter(int col) {
  if (col <= 15) return 'M';
  static const char kLetters[] = "VPFXDSHQ";
  if (col >= 79) return 0;
  int item = 0;
  for (int i = 0; i < 8; ++i)
    if (col >= kMenuBars[i]) item = i;
  return kLetters[item];
}

int HandleKey(uint16_t key);

int HandleMouse() {
  const int row = mouse_y / 8, col = mouse_x / 8;
  if (left_down && row <= 3) {
    char letter = MenuBarLetter(col);
    if (letter == 'M') {
      wait_release();  // the screen must not take the held button for a click
      return kCommandMarginsScreen;
    }
    if (letter == 0) {
      wait_release();
      return kLoop;
    }
    return HandleKey(pc::key_of_char(letter));
  }
  if (left_down && row == 24) {
    // Its fields reach the screen's edges, where the pointer, held in columns 1
    // to 78, read a click as the next column in.
    StatusLineClick(col < 1 ? 1 : col > 78 ? 78 : col);
    return kLoop;
  }
  if (right_down && row >= 4 && row <= kListBottom) {
    if (settings.auto_mark_advance != 0) scroll_delay();
    MouseToSlot();
    Space(true);
    return kLoop;
  }
  if (left_down && row == 4) {
    // One page per click: a held button must not page on without end.
    wait_release();
    if (col >= 1 && col <= 11) return HandleKey(pc::kKeyPgDn);
    return kLoop;
  }
  if (left_down && row >= kListTop && row <= kListBottom) {
    uint8_t picked = MouseToSlot();
    wait_release();
    return picked == 2 ? kKeyCharEnter : kLoop;
  }
  wait_release();
  return kLoop;
}

int HandleKey(uint16_t key) {
  const uint8_t scan = uint8_t(key >> 8);
  const uint8_t ch = to_upper(uint8_t(key & 0xFF));
  switch (scan) {
    case pc::kScanUp:
      CursorUp();
      return kLoop;
    case pc::kScanDown:
      CursorDown();
      return kLoop;
    case pc::kScanLeft:
      CursorLeft();
      return kLoop;
    case pc::kScanRight:
      CursorRight();
      return kLoop;
    case pc::kScanHome:
      CursorHome();
      return kLoop;
    case pc::kScanEnd:
      CursorEnd();
      return kLoop;
    case pc::kScanPgDn:
      PageDown();
      RedrawStatus();
      DrawPathLine();
      return 0;
    default:
      break;
  }
  if (ch != 0) {
    switch (ch) {
      case kKeyCharEsc:
      case 'Q':
        return kKeyCharEsc;
      case kKeyCharEnter:
        return kKeyCharEnter;
      case '0':
      case '1':
      case '2':
      case '3':
        settings.print_mode = uint8_t(ch - '0');
        RedrawStatus();
        DrawPathLine();
        return kLoop;
      case '#':
        ToggleMark();
        ToggleMark();
        if (slot_is_marked(cur_row, cur_col)) return kCommandCopies;
        return ch;
      case ' ':
        Space(false);
        return kLoop;
      case '/':
        FindInList();
        return kLoop;
      case kKeyCharTab:
        ToggleMarkAll();
        return 0;
      case 0x01:  // Ctrl-A
        return kCommandCtrlKeyHelp;
      case 0x02:  // Ctrl-B
        settings.mouse_buttons_reversed = Flip(settings.mouse_buttons_reversed);
        TimedBox(
            10, 25, 14, 55, 12, 27,
            settings.mouse_buttons_reversed ? " MOUSE BUTTONS REVERSE" : "MOUSE BUTTONS SET NORMAL",
            false);
        return ch;
      case 0x06:  // Ctrl-F
        settings.filter_on = Flip(settings.filter_on);
        DrawIndicator(78, 0x15, settings.filter_on != 0);
        return ch;
      case 0x0E:  // Ctrl-N
        settings.print_line_numbers = Flip(settings.print_line_numbers);
        DrawIndicator(76, '#', settings.print_line_numbers != 0);
        TimedBox(20, 40, 22, 64, 21, 43,
                 settings.print_line_numbers ? "Line numbering on:" : "Line numbering off:", true);
        return ch;
      case 0x10:  // Ctrl-P
        return kCommandPrintRange;
      case 0x12:  // Ctrl-R
        refresh_request = 1;
        return 0;
      case 0x13:  // Ctrl-S
        AskScrollSpeed();
        return ch;
      case 0x18:  // Ctrl-X
        // The label of the new sort is its only sign: the re-read that follows
        // sorts before the screen is next shown, so the label is held first.
        CycleSortMode();
        HoldNotice();
        rescan_request = 1;
        return ch;
      default:
        return ch;
    }
  }
  switch (scan) {
    case pc::kScanF1:
      return 'H';
    case pc::kScanF2:
      return kCommandMarginsScreen;
    case pc::kScanF4:
      return kCommandPrinterTable;
    case pc::kScanF5:
      MakeDirectory();
      return 0;
    case pc::kScanF9:
      return kCommandInfoScreen;
    case pc::kScanF10:
      return kCommandMouseHelp;
    case 0x1E:  // Alt-A
      return kCommandAltKeyHelp;
    case 0x30:  // Alt-B
      ToggleBoxGraphics();
      return 0;
    case 0x2E:  // Alt-C
      return kCommandColourScreen;
    case 0x20:  // Alt-D
      beep(kToneError);
      DeleteUnderCursor();
      last_command = 'E';
      return 0;
    case 0x21:  // Alt-F
      ToggleCursorFlash();
      PaintSlot(settings.color_cursor);
      return kLoop;
    case 0x17:  // Alt-I
      info_line_on = info_line_on ? 0 : 1;
      if (!info_line_on) clear_area(1, 1, 1, 78, settings.color_normal);
      return kLoop;
    case 0x32:  // Alt-M
      ToggleAutoMark();
      return 0;
    case 0x19:  // Alt-P
      return kCommandPageCountPreview;
    case 0x13:  // Alt-R
      RenameEntry();
      return 0;
    case 0x1F:  // Alt-S
      ToggleSound();
      return 0;
    case 0x16:  // Alt-U
      return kCommandStartExitOptions;
    default:
      return kLoop;
  }
}

}  // namespace

void LeaveFileList() {
  if (mouse_present) {
    SavedScreen s = SaveScreen();
    mouse_read();
    saved_mouse_x = mouse_x;
    saved_mouse_y = mouse_y;
    RestoreScreen(s);
  }
}

uint16_t FileListInput() {
  for (;;) {
    pc::bios_set_shift_state(pc::bios_get_shift_state() & uint16_t(~kNumLockBit));
    if (skip_cursor_paint)
      skip_cursor_paint = 0;
    else
      PaintSlot(settings.color_cursor);
    DrawTitle();
    if (info_line_on) {
      SavedScreen s = SaveScreen();
      cur_attr = settings.color_cursor;
      DrawInfoLine();
      RestoreScreen(s);
      DrawFreeSpace();
    }
    put_cell(1, 38, settings.color_normal, 0xBA);

    int result = kLoop;
    if (mouse_present) {
      SavedScreen s = SaveScreen();
      mouse_read();
      RestoreScreen(s);
    }
    if (mouse_present && buttons_down) {
      result = HandleMouse();
    } else {
      SavedScreen s = SaveScreen();
      uint16_t key = wait_key_or_click();
      RestoreScreen(s);
      result = key != 0 ? HandleKey(key) : (buttons_down ? HandleMouse() : kLoop);
    }
    if (result == kLoop) continue;
    // A feature runs over the list first; the main loop then comes back into
    // this loop or leaves the list.
    if (result >= kFirstFeatureCommand) return uint16_t(result);
    LeaveFileList();
    return uint16_t(result);
  }
}
