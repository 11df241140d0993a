// The Set pull-down, the DEFAULT SETTINGS screen with its toggles and values,
// and the start and exit options.
#include "settings/settings_screen.h"

#include "platform/idle.h"
#include "screen/frame_fields.h"
#include "screen/input.h"
#include "screen/pulldown.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "settings/colours.h"
#include "settings/printer_codes.h"
#include "state/commands.h"
#include "state/program_state.h"
#include "state/settings_record.h"

namespace {

// Changes the fields of the settings record by single keys and shows the outcome after each one.
// The Set pull-down leads to SettingsScreen, which draws fixed labels and then loops: SettingsKey
// turns a key into a toggle, a command or a further screen, and DrawValues then rereads the
// record. The toggles defined here draw nothing themselves, and the copy date depends on that
// order, since DrawValues completes what its toggle starts. The start and exit options stand
// apart, with two questions in a window of their own.
constexpr char kOn[] = " ON  ";
constexpr char kOff[] = " OFF ";

// A flag from a damaged settings file (neither 0 nor 1) becomes 1 at its next flip.
void Flip(uint8_t& flag) { flag = flag == 1 ? 0 : 1; }

// The screen's labels; \001 shows the key letter that follows in the highlight colour.
struct Label {
  uint8_t row, col;
  const char* text;
};
// The marked letters must agree with the cases of SettingsKey. DrawValues has its own fixed
// positions, so a label and its value must be moved together: Pmode at 9, 54 has its value at 9,
// 65.
constexpr Label kLabels[] = {
    {7, 3, "DEFAULT SETTINGS  ::: [\001E\001s\001c] to leave"},
    {9, 3, "\001Box Characters :"},
    {9, 54, "\001Pmode"},
    {11, 3, "\001Edit user defined characters"},
    {11, 54, "\001Header"},
    {13, 3, "\001Change colors"},
    {13, 54, "\001T-printer"},
    {15, 3, "Printer \001Setup"},
    {15, 30, "sn\001Ow"},
    {15, 54, "\001New copy date"},
    {17, 3, "single sheet \001Feed"},
    {17, 30, "\001R-control codes"},
    {17, 54, "\001Margins"},
};

// The caution box of the copy date, shown once when the option is switched on.
void ShowCopyDateCaution() {
  const SavedScreen s = SaveScreen();
  set_window(20, 20, 22, 67);
  cur_attr = settings.color_cursor;
  open_window();
  draw_frame();
  WriteAt(21, 22, settings.color_cursor, "CAUTION: unconventional setup. Press a key.");
  // A click that closes the box must not act again on the screen below.
  if (wait_key_or_click() == 0) wait_release();
  close_window();
  RestoreScreenState(s);
}

// Paints a small crossed box in rows 9 to 13 from column 44. In user mode each cell goes through a
// slot number: slot 7 reads box_chars_user[6]. The twelfth character has no place in the box, so
// it fills row 15, five times over.
void DrawBoxSample() {
  static const uint8_t kIbm[5][5] = {
      {0xDA, 0xC4, 0xC2, 0xC4, 0xBF}, {0xB3, ' ', 0xB3, ' ', 0xB3},
      {0xC3, 0xC4, 0xC5, 0xC4, 0xB4}, {0xB3, ' ', 0xB3, ' ', 0xB3},
      {0xC0, 0xC4, 0xC1, 0xC4, 0xD9},
  };
  // Slot numbers (1 to 12) of the user's characters; 0 is a blank.
  static const uint8_t kSlots[6][5] = {
      {1, 7, 10, 7, 2}, {6, 0, 6, 0, 6},  {8, 7, 5, 7, 9},
      {6, 0, 6, 0, 6},  {3, 7, 11, 7, 4}, {12, 12, 12, 12, 12},
  };
  const bool user = settings.box_chars_mode == 1;
  for (int r = 0; r < 6; ++r) {
    const int row = r < 5 ? 9 + r : 15;
    for (int c = 0; c < 5; ++c) {
      uint8_t ch;
      if (user) {
        // Slot 0 must be caught before the subtraction, which would otherwise index the array at
        // -1.
        ch = kSlots[r][c] ? settings.box_chars_user[kSlots[r][c] - 1] : ' ';
      } else {
        ch = r < 5 ? kIbm[r][c] : ' ';  // the user's sixth row is cleared
      }
      PutAt(row, 44 + c, bar_attr, ch);
    }
  }
}

void DrawValues() {
  DrawStatusLine();
  DrawBoxSample();
  static const char* const kModes[] = {"PM0", "PM1", "PM2", "PM3"};
  // The range test keeps a print mode above 3 from indexing past the four names.
  WriteAt(9, 65, bar_attr, settings.print_mode <= 3 ? kModes[settings.print_mode] : "PM?");
  // header_off and redirect_codes_off hold the reverse of what is shown, so a header_off of 0
  // reads ON.
  WriteAt(11, 64, bar_attr, settings.header_off == 0 ? kOn : kOff);
  WriteAt(13, 64, bar_attr, settings.printer_port == 1 ? "Lpt2" : "Lpt1");
  WriteAt(9, 20, bar_attr,
          settings.box_chars_mode == 0 ? "IBM Box Graphics     " : "User Defined Graphics");
  WriteAt(17, 20, bar_attr, settings.single_sheet == 0 ? kOff : kOn);
  WriteAt(17, 45, bar_attr, settings.redirect_codes_off == 1 ? kOff : kOn);
  WriteAt(15, 35, bar_attr, settings.snow_check == 0 ? kOff : kOn);
  const bool copy_date = settings.copy_new_date == 1 || settings.copy_new_date == 2;
  WriteAt(15, 67, bar_attr, copy_date ? kOn : kOff);
  // The value 2 marks an option just switched on. ON is already written when the caution appears,
  // and storing 1 afterwards keeps later redraws from showing the box again.
  if (settings.copy_new_date == 2) {
    ShowCopyDateCaution();
    settings.copy_new_date = 1;
  }
}

// Runs the action of a settings-screen key; false when the key has none.
bool SettingsKey(uint8_t ch) {
  switch (ch) {
    case 'B':
      ToggleBoxGraphics();
      break;
    case 'P':
      CyclePrintMode();
      break;
    case 'E':
      EditBoxChars();
      break;
    case 'H':
      ToggleHeader();
      break;
    case 'C':
      ColourScreen();
      break;
    case 'T':
      run_command(kCommandTogglePrinterPort);
      break;
    case 'S':
      PrinterCodesEditor();
      break;
    case 'O':
      ToggleSnow();
      break;
    case 'N':
      ToggleCopyDate();
      break;
    case 'F':
      ToggleSingleSheet();
      break;
    case 'R':
      ToggleRedirectCodes();
      break;
    case 'M':
      run_command(kCommandMarginsScreen);
      break;
    default:
      return false;
  }
  return true;
}

uint8_t SetItemOfKey(uint16_t key) {
  switch (to_upper(uint8_t(key & 0xFF))) {
    case 'S':
      return 1;
    default:
      return 0;
  }
}

bool SetAct(uint8_t item) {
  if (item != 1) return true;
  SettingsScreen();
  // The colour screen asks for the whole file screen to be rebuilt.
  return refresh_request != 0;
}

}  // namespace

void SetMenu() {
  static const PulldownMenu kSet = {
      kMenuSet,
      4,
      50,
      10,
      70,
      54,
      55,
      6,
      2,
      "[\001S]ettings \r\r[\001E\001s\001c] Abort",
      kMenuDir,
      kMenuHelp,
      SetItemOfKey,
      SetAct,
      true,
  };
  RunPulldown(kSet);
}

void SettingsScreen() {
  const SavedScreen saved = SaveScreen();
  mouse_hide();
  set_window(7, 1, 18, 72);
  // open_window clears the rectangle in cur_attr, so this colour fills the inside; the highlight
  // colour set after it is for the frame.
  cur_attr = bar_attr;
  open_window();
  cur_attr = settings.color_highlight;
  draw_frame();
  for (const Label& l : kLabels) WriteAt(l.row, l.col, bar_attr, l.text);
  DrawValues();

  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        break;
      }
      if (left_down) {  // the screen has no mouse actions
        wait_release();
        continue;
      }
    }
    // Keys are polled so that a right click can also end the loop. A pass without a key calls the
    // DOS idle interrupt and skips the redraw.
    test_key();
    if (!key_ready) {
      pc::int28_idle();
      continue;
    }
    const uint8_t ch = to_upper(uint8_t(read_key() & 0xFF));
    if (ch == 0x1B) break;
    SettingsKey(ch);
    DrawValues();
  }

  close_window();
  RestoreScreenState(saved);
  mouse_show();
}

void CyclePrintMode() {
  // From 3 the step gives 4, which becomes 0; a stored value out of range, such as 7, also falls
  // back to 0.
  settings.print_mode = uint8_t(settings.print_mode + 1);
  if (settings.print_mode > 3) settings.print_mode = 0;
}

void ToggleSingleSheet() { Flip(settings.single_sheet); }
void ToggleRedirectCodes() { Flip(settings.redirect_codes_off); }
void ToggleSnow() { Flip(settings.snow_check); }

// Off becomes 2, which DrawValues turns into 1 after the caution; any nonzero value goes straight
// to 0.
void ToggleCopyDate() { settings.copy_new_date = settings.copy_new_date != 0 ? 0 : 2; }

void StartExitOptions() {
  const SavedScreen s = SaveScreen();
  set_window(7, 7, 18, 73);
  cur_attr = settings.color_highlight;
  open_window();
  draw_frame();
  cursor_show();
  WriteAt(17, 9, settings.color_highlight, "Pause at Title screen? (Y/N)");
  // The two answers default in opposite ways: here any key but N, even Esc, stores 1, while the
  // next question stores 1 for Y alone.
  settings.pause_at_title = to_upper(uint8_t(WaitKey() & 0xFF)) == 'N' ? 0 : 1;
  WriteAt(17, 9, settings.color_highlight, "Clear screen at program exit? (Y/N)");
  settings.clear_screen_at_exit = to_upper(uint8_t(WaitKey() & 0xFF)) == 'Y' ? 1 : 0;
  close_window();
  RestoreScreenState(s);
  cursor_hide();
}
