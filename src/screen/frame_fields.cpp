// The fields of the file list's frame that other screens redraw: the margins
// on row 3 and the status line of row 24, and the option toggles that redraw
// their own field when they flip.
#include "screen/frame_fields.h"

#include "screen/input.h"
#include "screen/popup.h"
#include "screen/pulldown.h"
#include "screen/screen_cells.h"
#include "screen/screen_writer.h"
#include "state/program_state.h"
#include "state/settings_record.h"

namespace {

constexpr char kOn[] = " ON  ";
constexpr char kOff[] = " OFF ";

// A flag from a damaged settings file (neither 0 nor 1) becomes 1 at its next flip.
void Flip(uint8_t& flag) { flag = flag == 1 ? 0 : 1; }

}  // namespace

void DrawIndicator(int col, uint8_t glyph, bool on) {
  put_cell(24, col, on ? settings.color_cursor : settings.color_highlight, glyph);
}

void DrawMargins() {
  const bool compress = settings.use_compress != 0;
  uint8_t attr = compress ? settings.color_highlight : settings.color_normal;
  uint16_t left = compress ? settings.compress_left_margin : settings.left_margin;
  uint16_t right = compress ? settings.compress_right_margin : settings.right_margin;
  SavedScreen s = SaveScreen();
  cur_attr = attr;
  go_to(3, 3);
  num_digits = 2;
  zero_pad = 0;
  write_number2(left);
  go_to(3, 9);
  num_digits = 5;
  zero_pad = 0;
  write_number2(right);
  RestoreScreen(s);
}

void DrawStatusLine() {
  clear_area(24, 0, 24, 79, settings.color_highlight);
  put_text(24, 0, settings.color_highlight,
           "\xBA Pmode:     \xBA Header:     \xBA All Mark Tog\xBA");
  static const char* const kModes[4] = {"0", "I", "II", "III"};
  if (settings.print_mode <= 3)
    put_text(24, 9, settings.color_highlight, kModes[settings.print_mode]);
  put_text(24, 22, settings.color_highlight, settings.header_off == 0 ? " ON  " : " OFF ");
  // Each toggle draws its own indicator; flipping twice keeps the setting.
  SavedScreen s = SaveScreen();
  ToggleCursorFlash();
  ToggleCursorFlash();
  ToggleSound();
  ToggleSound();
  ToggleAutoMark();
  ToggleAutoMark();
  ToggleBoxGraphics();
  ToggleBoxGraphics();
  RestoreScreen(s);
  DrawIndicator(76, '#', settings.print_line_numbers != 0);
  DrawIndicator(78, 0x15, settings.filter_on != 0);
}

void ToggleHeader() {
  Flip(settings.header_off);
  if (menu_choice == kMenuSet) return;
  // The header field of the print menu.
  const SavedScreen s = SaveScreen();
  WriteAt(10, 54, bar_attr, settings.header_off != 0 ? kOff : kOn);
  RestoreScreenState(s);
}

void ToggleBoxGraphics() {
  Flip(settings.box_chars_mode);
  const SavedScreen s = SaveScreen();
  WriteAt(24, 43, settings.color_highlight,
          settings.box_chars_mode == 1 ? "User Defined Box Graphics\xBA"
                                       : "IBM Box Graphics         \xBA");
  RestoreScreenState(s);
}

void ToggleAutoMark() {
  Flip(settings.auto_mark_advance);
  const SavedScreen s = SaveScreen();
  mouse_hide();
  PutAt(24, 74, settings.auto_mark_advance == 1 ? settings.color_cursor : settings.color_highlight,
        0x11);
  mouse_show();
  RestoreScreenState(s);
}

void ToggleSound() {
  Flip(settings.sound_off);
  const SavedScreen s = SaveScreen();
  mouse_hide();
  PutAt(24, 72, settings.sound_off == 1 ? settings.color_highlight : settings.color_cursor, 0x0E);
  mouse_show();
  RestoreScreenState(s);
}

void ToggleHeaderQuietly() { Flip(settings.header_off); }
