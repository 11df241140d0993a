// The information screen (F9) with the mouse, the DOS version, the display
// adapter and the settings directory found at start-up.
#include "help/info_screen.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/video.h"
#include "screen/input.h"
#include "screen/pulldown.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "screen/wrapped_text.h"
#include "state/program_state.h"
#include "state/settings_record.h"

const char* adapter_name(uint8_t code) {
  switch (code) {
    case kAdapterVga:
      return "VGA";
    case kAdapterMcga:
      return "MCGA";
    case kAdapterEga:
      return "EGA";
    case kAdapterCga:
      return "CGA";
    case kAdapterInColor:
      return "InColor";
    case kAdapterHgcPlus:
      return "HGCPlus";
    case kAdapterHgc:
      return "HGC";
    case kAdapterMda:
      return "MDA";
    default:
      return "UNKNOWN";
  }
}

namespace {

// Two digit positions; a leading zero is a blank unless `zeros` is set.
void WriteTwo(int row, int col, uint8_t attr, uint8_t n, bool zeros) {
  const uint8_t tens = uint8_t(n / 10 % 10);
  PutAt(row, col, attr, tens == 0 && !zeros ? ' ' : uint8_t('0' + tens));
  PutAt(row, col + 1, attr, uint8_t('0' + n % 10));
}

}  // namespace

void show_info_screen() {
  const SavedScreen s = SaveScreen();
  const uint8_t attr = settings.color_highlight;
  set_window(7, 7, 18, 73);
  cur_attr = attr;
  open_window();
  draw_frame();
  WriteAt(8, 9, attr,
          "I N F O\r\rMOUSE:         DOS VERSION:             VIDEO CARD:\r\r"
          "SET QUILDATA=     ( \x19 set up as below: \x19)");
  WriteAt(10, 17, attr, mouse_present ? "yes" : "no");
  WriteTwo(10, 36, attr, dos_major, false);
  PutAt(10, 38, attr, '.');
  WriteTwo(10, 39, attr, dos_minor, true);
  WriteAt(10, 61, attr, adapter_name(video_adapter));
  WriteAt(11, 61, attr, video_segment == pc::kSegmentColour ? "Color" : "Mono");

  // The directory part of the settings file's host path (without its file
  // name, the last nine characters), wrapped over the rows left inside the
  // frame (rows 13 to 17, columns 9 to 72).
  const size_t len = strnlen(settings_host_path, sizeof settings_host_path);
  cur_attr = attr;
  write_wrapped(13, 9, 64, 5, settings_host_path, len >= 9 ? len - 9 : 0);

  // A click that closes the window must not act again on the screen below.
  if (wait_key_or_click() == 0) wait_release();
  close_window();
  RestoreScreenState(s);
  cursor_hide();
}
