// The Print pull-down, the printer-code options and the margins screen.
#include "print/print_menu.h"

#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "print/print_channel.h"
#include "print/print_commands.h"
#include "print/print_job.h"
#include "screen/frame_fields.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/popup.h"
#include "screen/screen_writer.h"
#include "screen/slot_page.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/settings_record.h"

// Runs the Print pull-down and the margins screen it can open. PrintMenu() polls mouse and
// keyboard in one loop, and OnLeftClick() and OnKey() turn an event into an action that either
// stays in the menu or ends it. On ending, the answer is left in print_target and, for a sideways
// move, in menu_choice; options go straight into settings. Helpers that draw outside the menu's
// window save and restore the screen state around their work, and open_window() and close_window()
// calls must stay paired. The mouse area is narrowed for each screen and given back on leaving.
uint8_t print_target{};

namespace {

constexpr uint8_t kMenuTop = 4, kMenuLeft = 23, kMenuBottom = 23, kMenuRight = 64;
constexpr uint8_t kItemCount = 9;  // items 0 to 8, one every second row from row 6
constexpr uint8_t kModeRow = 12;   // item 3: the print mode fields
constexpr uint8_t kCodeRow = 5;    // the code-option indicators
constexpr uint16_t kKeyAltP = 0x1900;

// n digits of value at the current position, leading zeros as blanks.
void WriteDigits(uint16_t value, int n) {
  // All five digits are made first and the last n written, so a value too long for n loses its
  // high digits. With n = 2, 7 gives a blank and a 7, and 0 gives two blanks: a margin of none
  // shows as empty.
  char d[5];
  uint16_t v = value;
  for (int i = 4; i >= 0; --i) {
    d[i] = char('0' + v % 10);
    v = uint16_t(v / 10);
  }
  bool leading = true;
  for (int i = 5 - n; i < 5; ++i) {
    if (d[i] != '0') leading = false;
    put_char(leading ? ' ' : uint8_t(d[i]));
  }
}

uint8_t ItemRow(uint8_t item) { return uint8_t(6 + 2 * item); }

// The window of the menu's selection bar (columns 24 to 63).
void BarWindow() { set_window(kMenuTop, kMenuLeft + 1, kMenuBottom, kMenuRight); }

// Overwrites the left end of the top frame line, so it has to follow draw_frame(); the device name
// goes over the blanks last.
void DrawJoint() {
  cur_attr = settings.color_normal;
  WriteAt(kMenuTop, kMenuLeft, "\xBA       \xC8");
  WriteAt(kMenuTop, 25, device_name);
}

void DrawCodeOptions() {
  SavedScreen saved = SaveScreen();
  set_window(kCodeRow, 24, kCodeRow, 63);
  cur_attr = settings.color_normal;
  clear_window();
  struct Option {
    uint8_t col;
    const char* text;
    uint8_t on;
  };
  // The literals are split because a hex escape takes in every hex digit that follows: \x01A in
  // one piece would be the single value 0x1A.
  const Option options[] = {{25,
                             "pic\x01"
                             "A",
                             settings.use_pica},
                            {36,
                             "\x01"
                             "Nlq",
                             settings.use_nlq},
                            {42,
                             "\x01"
                             "Compress",
                             settings.use_compress},
                            {52,
                             "\x01"
                             "Special",
                             settings.use_special}};
  for (const Option& o : options) {
    cur_attr = o.on == 1 ? settings.color_highlight : settings.color_normal;
    WriteAt(kCodeRow, o.col, o.text);
  }
  RestoreScreen(saved);
}

void DrawHeaderState() {
  cur_attr = bar_attr;
  WriteAt(10, 54, settings.header_off == 0 ? " ON  " : " OFF ");
}

// Both texts are 25 characters long, so either one fully covers the other when the mode flips.
void DrawBoxLabel() {
  cur_attr = bar_attr;
  WriteAt(18, 34,
          settings.box_chars_mode == 1 ? "User Defined Box Graphics" : "IBM Box Graphics         ");
}

void DrawFilterState() {
  cur_attr = settings.color_normal;
  WriteAt(kMenuBottom, 53, settings.filter_on == 1 ? "Filter ON " : "Filter OFF");
}

// The four mode fields of item 3: the current mode stands out in color_normal.
void DrawModeFields() {
  SavedScreen saved = SaveScreen();
  // On item 3's row the other fields take the bar's own colour, so the bar looks unbroken except
  // at the current mode. A print_mode above 3 matches no field, and none stands out.
  uint8_t others = bar_row == kModeRow ? settings.color_highlight : bar_attr;
  for (uint8_t m = 0; m < 4; ++m) {
    cur_attr = m == settings.print_mode ? settings.color_normal : others;
    go_to(kModeRow, 28 + 5 * m);
    put_char(' ');
    put_char(uint8_t('0' + m));
  }
  RestoreScreen(saved);
}

void DrawMenu() {
  set_window(kMenuTop, kMenuLeft, kMenuBottom, kMenuRight);
  cur_attr = bar_attr;
  open_window();
  cur_attr = settings.color_normal;
  draw_frame();
  DrawJoint();
  // The narrower window sets where the lines of the item text begin. The two line ends after an
  // item keep the next one on the row ItemRow() gives it.
  set_window(kMenuTop, 25, kMenuBottom, kMenuRight);
  cur_attr = bar_attr;
  WriteAt(6, 25,
          "  [\x01R]edirect to file\r\r"
          "  [\x01P]rint \r\r"
          "  [\x01H]eader toggle \r\r"
          "  [ 0] [ 1] [ 2] [ 3]    Changes Pmode\r\r"
          "  [\x01"
          "A\x01l\x01t\x01-\x01P] Preview # of Printed Pages\r\r"
          "  [\x01"
          "F]ormfeed \r\r"
          "  [\x01"
          "B]ox\r\r"
          "  [\x01M]argins\r\r"
          "  [\x01"
          "E\x01s\x01"
          "c]     Abort");
  DrawCodeOptions();
  DrawHeaderState();
  DrawBoxLabel();
  DrawFilterState();
}

void ConfineMouse() {
  x_min = kMenuLeft * 8;
  x_max = kMenuRight * 8;
  y_min = 5 * 8;
  y_max = 22 * 8;
  mouse_set_area();
  // Changed only after mouse_set_area() has taken its copy: the pointer and mouse_in_area() still
  // reach row 5, where the code options are clicked.
  y_min = uint16_t(ItemRow(1) * 8);  // the rows above item 1 pick item 0
}

void MoveBar(uint8_t item) {
  BarWindow();
  // bar_row must still hold the old row here, so that the highlight comes off it before the bar
  // moves.
  paint_bar(bar_row, bar_attr);
  item_index = item;
  bar_row = ItemRow(item);
  paint_bar(bar_row, settings.color_highlight);
}

// The status line of the file list (row 24, below the pull-down) follows the
// print mode and the header. Only that row is drawn again: the path on row 0
// and the menu bar stay as they are.
void RedrawStatusLine() {
  SavedScreen saved = SaveScreen();
  DrawStatusLine();
  RestoreScreen(saved);
}

// Draws nothing in the menu itself: PrintMenu() repaints the mode fields at the start of its next
// pass.
void SetMode(uint8_t mode) {
  settings.print_mode = mode;
  RedrawStatusLine();
}

// ToggleHeader() redraws the menu's header field itself while menu_choice is not kMenuSet, so only
// the status line is left to do.
void ToggleHeaderOption() {
  SavedScreen saved = SaveScreen();
  ToggleHeader();
  RestoreScreen(saved);
  RedrawStatusLine();
}

// ToggleBoxGraphics() redraws only its field on row 24, so the label in the menu is drawn here.
void ToggleBoxOption() {
  SavedScreen saved = SaveScreen();
  ToggleBoxGraphics();
  DrawBoxLabel();
  RestoreScreen(saved);
}

void Preview(SlotPos slot) {
  SavedScreen saved = SaveScreen();
  // ResetJobState() takes the cursor slot as the job's status_slot, so the cursor goes from the
  // menu back to the caller's slot before the count starts.
  cur_row = int8_t(slot.row);
  cur_col = slot.col;
  set_output_pos();
  PageCountPreview();
  RestoreScreen(saved);
}

void Margins() {
  SavedScreen saved = SaveScreen();
  MarginsScreen();
  RestoreScreen(saved);
  // MarginsScreen() hands back y_min as the area's top limit, and that is already raised to row 8.
  // Without this call row 5 would lie outside the area and its options could not be clicked.
  ConfineMouse();
}

void FormFeed() {
  SavedScreen saved = SaveScreen();
  FormFeedCommand();
  RestoreScreen(saved);
}

// kEnd closes the menu, and print_target and menu_choice then tell the caller why; kStay goes
// round the loop in PrintMenu() again.
enum class Outcome { kStay, kEnd };

// Shared by Enter, clicks and the R and P keys. Item 8, the last, has no case of its own and
// aborts through the default, as Esc does.
Outcome ActOnItem(uint8_t item, SlotPos slot) {
  switch (item) {
    case 0:
      print_target = 3;
      return Outcome::kEnd;
    case 1:
      print_target = 1;
      return Outcome::kEnd;
    case 2:
      ToggleHeaderOption();
      break;
    case 3:
      // Steps through 0, 1, 2, 3 and back to 0. Testing for 3 or more also brings an out-of-range
      // setting back to 0.
      SetMode(settings.print_mode >= 3 ? 0 : uint8_t(settings.print_mode + 1));
      break;
    case 4:
      Preview(slot);
      break;
    case 5:
      FormFeed();
      break;
    case 6:
      ToggleBoxOption();
      break;
    case 7:
      Margins();
      break;
    default:
      print_target = 0;
      return Outcome::kEnd;
  }
  return Outcome::kStay;
}

Outcome OnKey(uint16_t key, SlotPos slot) {
  uint8_t ch = uint8_t(key);
  uint8_t scan = uint8_t(key >> 8);
  // A zero low byte marks a key without a character, told apart by the scan code in the high byte:
  // Alt+P arrives as 0x1900.
  if (ch == 0) {
    if (key == kKeyAltP) {
      Preview(slot);
    } else if (scan == pc::kScanF2) {
      Margins();
    } else if (scan == pc::kScanUp) {
      // The bar wraps round: Up from item 0 lands on item 8, and Down from item 8 on item 0.
      MoveBar(item_index == 0 ? kItemCount - 1 : uint8_t(item_index - 1));
    } else if (scan == pc::kScanDown) {
      MoveBar(item_index + 1 >= kItemCount ? 0 : uint8_t(item_index + 1));
    } else if (scan == pc::kScanLeft) {
      // print_target is still 0 from the start of PrintMenu(), so moving to a neighbouring menu
      // prints nothing.
      menu_choice = kMenuView;
      return Outcome::kEnd;
    } else if (scan == pc::kScanRight) {
      menu_choice = kMenuFile;
      return Outcome::kEnd;
    }
    return Outcome::kStay;
  }
  switch (to_upper(ch)) {
    case 27:
      print_target = 0;
      return Outcome::kEnd;
    case 13:
      return ActOnItem(item_index, slot);
    case 'R':
      return ActOnItem(0, slot);
    case 'P':
      return ActOnItem(1, slot);
    case 'H':
      ToggleHeaderOption();
      break;
    case '0':
    case '1':
    case '2':
    case '3':
      // A digit key picks its mode directly, '2' giving 2, while Enter on item 3 steps to the next
      // one.
      SetMode(uint8_t(ch - '0'));
      break;
    case 'A':
      TogglePica();
      break;
    case 'N':
      ToggleNlq();
      break;
    case 'C':
      ToggleCompress();
      break;
    case 'S':
      ToggleSpecial();
      break;
    case 'F':
      FormFeed();
      break;
    case 'B':
      ToggleBoxOption();
      break;
    case 'M':
      Margins();
      break;
    default:
      break;
  }
  return Outcome::kStay;
}

// Mouse units are 8 to a cell: mouse_x 208 and mouse_y 40 mean column 26 of row 5, which flips
// pica.
Outcome OnLeftClick(SlotPos slot) {
  int row = mouse_y / 8, col = mouse_x / 8;
  if (!mouse_in_area()) return Outcome::kStay;  // outside the menu: nothing picked
  if (row == kCodeRow) {
    // If an option moves in DrawCodeOptions(), its column range here has to move with it.
    if (col >= 25 && col <= 28) TogglePica();
    if (col >= 36 && col <= 38) ToggleNlq();
    if (col >= 42 && col <= 48) ToggleCompress();
    if (col >= 52 && col <= 58) ToggleSpecial();
    return Outcome::kStay;
  }
  BarWindow();
  pick_item();
  // A pick to the side takes the same path as the Left and Right keys, so both ways of leaving set
  // menu_choice alike.
  if (pick_side == 'l') return OnKey(pc::kKeyLeft, slot);
  if (pick_side == 'r') return OnKey(pc::kKeyRight, slot);
  if (pick_none) return Outcome::kStay;
  return ActOnItem(item_index, slot);
}

// The menu bar's margins field (row 3): the margins in force for the next print.
void DrawBarMargins() {
  SavedScreen saved = SaveScreen();
  bool compress = settings.use_compress == 1;
  cur_attr = compress ? settings.color_highlight : settings.color_normal;
  go_to(3, 3);
  WriteDigits(compress ? settings.compress_left_margin : settings.left_margin, 2);
  go_to(3, 9);
  WriteDigits(compress ? settings.compress_right_margin : settings.right_margin, 5);
  RestoreScreen(saved);
}

// ---- The margins screen and its prompts ----

enum class Answer { kCancelled, kEmpty, kNumber };

// One question of the prompt window: asked again until the answer is a number,
// empty, or cancelled.
template <int Max>
Answer Ask(const char* text, uint16_t current, InputBuffer<Max>& buf, uint16_t* value) {
  // Each round clears and redraws the window, which removes a rejected answer. The number in value
  // counts only when the result is kNumber.
  for (;;) {
    set_window(10, 20, 15, 60);
    cur_attr = settings.color_normal;
    clear_window();
    draw_frame();
    set_window(10, 25, 15, 60);
    WriteAt(11, 25, text);
    go_to(14, 33);
    write_3digits(current);
    go_to(13, 34);
    set_cursor();
    cursor_show();
    read_line(buf);
    cursor_hide();
    set_window(10, 20, 15, 60);
    // This kCancelled is the count that marks a cancelled entry, not the Answer of the same name.
    if (buf.count == kCancelled) return Answer::kCancelled;
    if (buf.count == 0) return Answer::kEmpty;
    if (parse_decimal(buf, value)) return Answer::kNumber;
  }
}

// The first window lies one row lower and one column further right and shows as an edge behind the
// second, so it must be opened first.
void OpenPromptWindows() {
  set_window(11, 21, 16, 61);
  cur_attr = settings.color_mark;
  open_window();
  set_window(10, 20, 15, 60);
  cur_attr = settings.color_normal;
  open_window();
  draw_frame();
}

// One close for each window OpenPromptWindows() opened.
void ClosePromptWindows() {
  close_window();
  close_window();
}

struct MarginPair {
  uint16_t left, right;
};

// Works on its own copy of the pair, so the caller has to store the result. Esc keeps the value
// shown but does not skip what follows: after the left question the right one still comes, and the
// distance check runs in any case.
MarginPair AskMarginPair(MarginPair m) {
  SavedScreen saved = SaveScreen();
  OpenPromptWindows();
  uint16_t v;
  if (Ask("Enter Left  Margin ( 0 for none )\r\r\rSet at:\r[Esc] to leave", m.left, number_buffer,
          &v) == Answer::kNumber) {
    // The left margin stops at 50: an answer of 72 is stored as 50. An empty answer keeps the old
    // value.
    m.left = v >= 50 ? 50 : v;
  }
  for (;;) {
    Answer a = Ask("\rEnter Right Margin ( 0 for none )\r\rSet at:\r[Esc] to leave", m.right,
                   margin_buffer, &v);
    // Unlike the left margin, the right one does not accept an empty answer: only a number or Esc
    // leaves the loop.
    if (a == Answer::kEmpty) continue;
    if (a == Answer::kNumber) m.right = v >= 32768 ? 32768 : v;
    break;
  }
  // A right margin must lie at least 20 columns beyond the left one: 10 and 25 become 10 and 30.
  // Zero means none and stays zero.
  if (m.right != 0 && m.right <= m.left + 20) m.right = uint16_t(m.left + 20);
  ClosePromptWindows();
  RestoreScreen(saved);
  return m;
}

constexpr uint8_t kScreenTop = 8, kScreenLeft = 15, kScreenBottom = 22, kScreenRight = 51;

void DrawOnOff(int row, uint8_t on) {
  cur_attr = settings.color_normal;
  WriteAt(row, 35, on == 1 ? " ON  " : " OFF ");
}

// Clears and refills the window MarginsScreen() has opened but opens none itself, so it can run
// again after every prompt without upsetting the pairing of opens and closes.
void DrawMarginsScreen() {
  set_window(kScreenTop, kScreenLeft, kScreenBottom, kScreenRight);
  cur_attr = settings.color_highlight;
  clear_window();
  draw_frame();
  set_window(kScreenTop, 17, kScreenBottom, kScreenRight);
  WriteAt(10, 17,
          "[\x01"
          "C]ompress Marg.L:    R:    \r\r"
          "[\x01M]argins       L:    R:    \r\r"
          "[\x01P]age     lenght:    Skip:    \r\r"
          "[\x01S]mart mode\r\r"
          "[\x01L]inefeed strip\r\r"
          "[\x01T]rim left marg");
  go_to(10, 35);
  WriteDigits(settings.compress_left_margin, 3);
  go_to(10, 41);
  WriteDigits(settings.compress_right_margin, 5);
  go_to(12, 35);
  WriteDigits(settings.left_margin, 3);
  go_to(12, 41);
  WriteDigits(settings.right_margin, 5);
  go_to(14, 35);
  WriteDigits(settings.page_length, 3);
  go_to(14, 44);
  WriteDigits(settings.skip_lines, 3);
  DrawOnOff(16, settings.smart_mode);
  DrawOnOff(18, settings.linefeed_strip);
  DrawOnOff(20, settings.trim_left_margin);
  set_window(kScreenTop, kScreenLeft, kScreenBottom, kScreenRight);
}

void Flip(uint8_t* flag) { *flag = *flag == 1 ? 0 : 1; }

}  // namespace

// Expects the cursor in the file's slot on entry and puts it back there at the end, whatever the
// menu's actions did with it.
void PrintMenu() {
  TogglePrinterPort();
  TogglePrinterPort();
  printer_error = 0;
  SlotPos slot{uint8_t(cur_row), cur_col};
  ReadSlotName();
  // Must be set before the loop: ToggleHeader() looks at it to decide whether the header field is
  // on screen.
  menu_choice = kMenuPrint;
  print_target = 0;
  SavedScreen saved = SaveScreen();
  // Taken before ConfineMouse() moves the pointer and before the loop's mouse reads overwrite both
  // variables.
  uint16_t saved_mouse_x = mouse_x, saved_mouse_y = mouse_y;

  DrawMenu();
  ConfineMouse();
  bar_row = ItemRow(1);
  item_index = 1;
  BarWindow();
  paint_bar(bar_row, settings.color_highlight);
  // A button still held on entry would otherwise count as a click in the first pass.
  wait_release();

  for (;;) {
    // Drawn on every pass, because moving the bar repaints the whole row and the last action may
    // have changed the mode.
    DrawModeFields();
    BarWindow();
    Outcome outcome = Outcome::kStay;
    bool acted = false;
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        print_target = 0;
        break;
      }
      if (left_down) {
        // wait_release() goes on reading the mouse, so the click counts where the button was let
        // go, not where it went down.
        wait_release();
        outcome = OnLeftClick(slot);
        acted = true;
      }
    }
    if (!acted) {
      uint16_t code;
      // Peeking instead of reading keeps the loop from blocking on the keyboard, so the mouse is
      // still polled; the key is taken out by read_key() below.
      if (!pc::int16_peek_key(&code)) {
        pc::int28_idle();
        continue;
      }
      outcome = OnKey(read_key(), slot);
    }
    if (outcome == Outcome::kEnd) break;
  }

  close_window();
  RestoreScreen(saved);
  cur_row = int8_t(slot.row);
  cur_col = slot.col;
  set_output_pos();
  // Setting the area moves the pointer, so the saved position can only be put back afterwards.
  mouse_default_area();
  mouse_x = saved_mouse_x;
  mouse_y = saved_mouse_y;
  mouse_set_pos();
}

// Pica, Nlq and compress exclude one another: switching one on switches the others off. The
// margins on row 3 are redrawn because compress has a pair of its own.
void TogglePica() {
  if (settings.use_pica == 1) {
    settings.use_pica = 0;
  } else {
    settings.use_pica = 1;
    if (settings.use_compress == 1) settings.use_compress = 0;
    if (settings.use_nlq == 1) settings.use_nlq = 0;
  }
  DrawCodeOptions();
  DrawBarMargins();
}

void ToggleNlq() {
  if (settings.use_nlq == 1) {
    settings.use_nlq = 0;
  } else {
    settings.use_nlq = 1;
    // At most one of the other two can be on, so the else branch is enough. The margins field
    // changes only when compress goes off.
    if (settings.use_compress == 1) {
      settings.use_compress = 0;
      DrawBarMargins();
    } else if (settings.use_pica == 1) {
      settings.use_pica = 0;
    }
  }
  DrawCodeOptions();
}

void ToggleCompress() {
  if (settings.use_compress == 1) {
    settings.use_compress = 0;
  } else {
    settings.use_compress = 1;
    if (settings.use_pica == 1) {
      settings.use_pica = 0;
    } else if (settings.use_nlq == 1) {
      settings.use_nlq = 0;
    }
  }
  DrawCodeOptions();
  DrawBarMargins();
}

// Independent of the other three; the subtraction flips the flag as long as it holds 0 or 1.
void ToggleSpecial() {
  settings.use_special = uint8_t(1 - settings.use_special);
  DrawCodeOptions();
}

void MarginsScreen() {
  SavedScreen saved = SaveScreen();
  // The calling screen's mouse limits, put in force again on leaving, since this screen sets its
  // own.
  uint16_t limits[4] = {x_min, x_max, y_min, y_max};
  uint16_t saved_mouse_x = mouse_x, saved_mouse_y = mouse_y;

  set_window(kScreenTop + 1, kScreenLeft + 1, kScreenBottom + 1, kScreenRight + 1);
  cur_attr = settings.color_normal;
  open_window();
  set_window(kScreenTop, kScreenLeft, kScreenBottom, kScreenRight);
  cur_attr = settings.color_highlight;
  open_window();
  x_min = 16 * 8;
  x_max = 50 * 8;
  y_min = 9 * 8;
  y_max = 21 * 8;
  mouse_set_area();
  mouse_x = 16 * 8;
  mouse_y = 10 * 8;
  mouse_set_pos();

  DrawMarginsScreen();
  for (;;) {
    uint16_t key = wait_key_or_click();
    uint8_t choice = 0;
    if (key == 0) {
      // Button and position are read before wait_release(), whose own mouse reads overwrite them.
      bool right = right_down != 0;
      int row = mouse_y / 8;
      const bool inside = mouse_in_area();
      wait_release();
      if (right) break;
      if (!inside) continue;  // a left click outside the screen does nothing
      // Indexed by the row less 10: row 16 gives entry 6, 'S'. The blank rows between the options
      // hold 0, which no case matches.
      const uint8_t by_row[] = {'C', 0, 'M', 0, 'P', 0, 'S', 0, 'L', 0, 'T'};
      if (row >= 10 && row <= 20) choice = by_row[row - 10];
    } else {
      choice = to_upper(uint8_t(key));
      if (choice == 27) break;
    }
    switch (choice) {
      case 'C':
        AskCompressMargins();
        DrawMarginsScreen();
        break;
      case 'M':
        AskMargins();
        DrawMarginsScreen();
        break;
      case 'P':
        AskPageLength();
        DrawMarginsScreen();
        break;
      case 'S':
        Flip(&settings.smart_mode);
        DrawOnOff(16, settings.smart_mode);
        break;
      case 'L':
        Flip(&settings.linefeed_strip);
        DrawOnOff(18, settings.linefeed_strip);
        break;
      case 'T':
        Flip(&settings.trim_left_margin);
        DrawOnOff(20, settings.trim_left_margin);
        break;
      default:
        break;
    }
  }

  close_window();
  close_window();
  if (menu_choice != kMenuHelp) DrawBarMargins();
  RestoreScreen(saved);
  x_min = limits[0];
  x_max = limits[1];
  y_min = limits[2];
  y_max = limits[3];
  mouse_set_area();
  mouse_x = saved_mouse_x;
  mouse_y = saved_mouse_y;
  mouse_set_pos();
}

// Esc at the first question keeps the page length and goes on to the second. body_lines is worked
// out anew in every case.
void AskPageLength() {
  SavedScreen saved = SaveScreen();
  OpenPromptWindows();
  uint16_t v;
  if (Ask("Enter Printer's Lines per Page\r\r\rSet at:\r[Esc] to leave", settings.page_length,
          number_buffer, &v) == Answer::kNumber) {
    settings.page_length = v >= 255 ? 255 : v;
  }
  for (;;) {
    Answer a = Ask("\rEnter lines to skip. (usually 6)\r\rSet at:\r[Esc] to leave",
                   settings.skip_lines, number_buffer, &v);
    if (a == Answer::kEmpty) continue;
    if (a == Answer::kNumber) settings.skip_lines = v >= 255 ? 255 : v;
    break;
  }
  // The page grows to the skipped lines if they exceed it, so the unsigned difference cannot wrap:
  // 10 and 20 become 20 and 20 with no body lines, while 66 and 6 leave 60.
  if (settings.skip_lines > settings.page_length) settings.page_length = settings.skip_lines;
  settings.body_lines = uint16_t(settings.page_length - settings.skip_lines);
  ClosePromptWindows();
  RestoreScreen(saved);
}

void AskMargins() {
  MarginPair m = AskMarginPair({settings.left_margin, settings.right_margin});
  settings.left_margin = m.left;
  settings.right_margin = m.right;
}

// Compress keeps a margin pair of its own, under the same limits as the normal one.
void AskCompressMargins() {
  MarginPair m = AskMarginPair({settings.compress_left_margin, settings.compress_right_margin});
  settings.compress_left_margin = m.left;
  settings.compress_right_margin = m.right;
}
