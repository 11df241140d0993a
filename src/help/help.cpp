// The Help pull-down, the main help screen (which also launches the screens of
// its function keys) and the Alt-key, Ctrl-key and mouse screens.
#include "help/help.h"

#include "help/help_texts.h"
#include "help/info_screen.h"
#include "platform/keys.h"
#include "screen/frame_fields.h"
#include "screen/input.h"
#include "screen/pulldown.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/commands.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

// Shows help in windows laid over the current screen: each showing saves the screen state, hides
// the mouse pointer, draws, waits for a key or click, then undoes this and shows the pointer
// again. HelpMenu gives RunPulldown two callbacks, one turning a key into an item number and one
// opening that item's screen. KeyHelpScreen picks its text by help_kind, which callers set just
// before the call. HelpScreen runs a key loop of its own, from which further screens open.
uint8_t help_kind{};

namespace {

// Puts the mouse pointer on the text cursor's row at column 55 and shows it.
void PointerBackAndShow() {
  // A negative row counts as 0. A text cell is 8 mouse units each way, so row 5 gives y = 40 and
  // column 55 gives x = 440.
  mouse_y = uint16_t((cur_row < 0 ? 0 : cur_row) * 8);
  mouse_x = 55 * 8;
  mouse_set_pos();
  mouse_show();
}

uint8_t HelpItemOfKey(uint16_t key) {
  // F1 is compared as a whole key code, since the switch below looks at the low byte alone.
  if (key == pc::kKeyF1) return 1;
  switch (to_upper(uint8_t(key & 0xFF))) {
    case 'H':
      return 1;
    case 'A':
      return 2;
    case 'C':
      return 3;
    case 'M':
      return 4;
    case 'Q':
      return 5;
    default:
      return 0;
  }
}

bool HelpAct(uint8_t item) {
  switch (item) {
    case 1:
      HelpScreen();
      return false;
    case 2:
      help_kind = kHelpAltKeys;
      KeyHelpScreen();
      return false;
    case 3:
      help_kind = kHelpCtrlKeys;
      KeyHelpScreen();
      return false;
    case 4:
      help_kind = kHelpMouse;
      KeyHelpScreen();
      return false;
    default:
      return true;
  }
}

}  // namespace

void HelpMenu() {
  // The \001 escapes are octal because those end after three digits; a hex \x01 would swallow a
  // following A, C, E or c as another digit.
  static const PulldownMenu kHelp = {
      kMenuHelp,
      4,
      54,
      16,
      79,
      61,
      60,
      6,
      5,
      "[\001H]elp screen\r\r[\001A]lt-keys\r\r[\001C]trl-keys\r\r[\001M]ouse help\r\r"
      "[\001E\001s\001c]  Abort",
      kMenuSet,
      kMenuQuit,
      HelpItemOfKey,
      HelpAct,
      false,
  };
  RunPulldown(kHelp);
}

void KeyHelpScreen() {
  const SavedScreen s = SaveScreen();
  mouse_hide();
  const KeyScreenText& t = help_kind == kHelpMouse      ? kMouseScreen
                           : help_kind == kHelpCtrlKeys ? kCtrlKeyScreen
                                                        : kAltKeyScreen;
  // Text starts at column 14, and the longest mouse line has 65 characters, so it ends at column
  // 78, just inside a frame at 79. The Alt and Ctrl lines have at most 52 and end by column 65.
  set_window(10, 12, 23, help_kind == kHelpMouse ? 79 : 68);
  cur_attr = bar_attr;
  open_window();
  cur_attr = settings.color_highlight;
  draw_frame();
  // The title stands on the window's top frame line.
  go_to(10, 14);
  cur_attr = settings.color_highlight;
  for (const char* p = t.title; *p; ++p) put_char(uint8_t(*p));
  cur_attr = bar_attr;
  for (const char* p = t.title_tail; *p; ++p) put_char(uint8_t(*p));
  for (int i = 0; i < t.line_count; ++i) WriteAt(t.lines[i].row, 14, bar_attr, t.lines[i].text);

  // The button that opened this screen must be up first, or the same press could close it at once.
  wait_release();
  wait_key_or_click();
  wait_release();

  close_window();
  RestoreScreenState(s);
  PointerBackAndShow();
  help_kind = kHelpAltKeys;
}

void HelpScreen() {
  const SavedScreen s = SaveScreen();
  mouse_hide();
  const uint8_t normal = settings.color_normal, high = settings.color_highlight;
  set_window(0, 0, 24, 79);
  cur_attr = normal;
  open_window();
  draw_frame();

  WriteAt(1, 2, normal, kHelpIntro);
  for (const HelpKeyRow& r : kHelpKeyRows) {
    WriteAt(r.row, 2, normal, r.label);
    for (int i = 0; i < r.leader; ++i) put_char(0xCD);
    put_char(0x10);
    WriteAt(r.row, 12, normal, r.explanation);
  }
  // This strip fills columns 60 to 63 and must be drawn before the key names, which stand on it
  // from column 61.
  for (int row = 1; row <= 23; ++row) WriteAt(row, 60, high, "    ");
  WriteAt(1, 65, settings.color_today, "TODAY FILES  \rin this color");
  WriteAt(4, 65, high, "Directories  \rin this color");
  WriteAt(7, 65, settings.color_mark, "Mark files   \rin this color");
  // The function keys, and below them the file list's find key.
  static const char* const kKeys[7] = {"F1", "F2", "F4", "F5", "F9", "F10", "/"};
  static const char* const kWhat[7] = {"Help", "Select Margins", "Pick Printer", "Make Directory",
                                       "Info", "Mouse Help",     "Find a name"};
  for (int i = 0; i < 7; ++i) {
    WriteAt(11 + 2 * i, 61, high, kKeys[i]);
    WriteAt(11 + 2 * i, 65, normal, kWhat[i]);
  }

  wait_release();
  for (;;) {
    const uint16_t key = wait_key_or_click();
    // F1 is already answered by this screen, so it neither closes nor reopens it. F2, F4, F5 and
    // F9 come back to this loop when their screens end; F10 and any other key or a click leave it.
    if (key == pc::kKeyF1) continue;
    if (key == pc::kKeyF2) {
      run_command(kCommandMarginsScreen);
    } else if (key == pc::kKeyF4) {
      run_command(kCommandPrinterTable);
    } else if (key == pc::kKeyF5) {
      run_command(kCommandMakeDirectory);
    } else if (key == pc::kKeyF9) {
      show_info_screen();
    } else {
      if (key == pc::kKeyF10) {
        help_kind = kHelpMouse;
        KeyHelpScreen();
        skip_cursor_paint = 1;
      }
      break;
    }
  }

  wait_release();
  close_window();
  DrawMargins();
  RestoreScreenState(s);
  PointerBackAndShow();
}
