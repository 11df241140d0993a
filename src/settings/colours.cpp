// The colour screen (any of the 256 attributes for each colour role, picked
// from a grid) and the editor of the twelve replacement box characters.
#include "settings/colours.h"

#include "platform/keys.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/pulldown.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/settings_record.h"

uint8_t colour_role = 1;
GridCell grid_pos = {1, 60};
GridCell grid_prev = {1, 60};
uint8_t picked_attr = 0;

namespace {

constexpr uint8_t kGridTop = 1, kGridBottom = 16, kGridLeft = 60, kGridRight = 75;

const char* const kRoleNames[6] = {"", "NORMAL  ", "HIGHLITE", "MARK    ", "TODAY   ", "CURSOR  "};

uint8_t* RoleField(uint8_t role) {
  switch (role) {
    case 2:
      return &settings.color_highlight;
    case 3:
      return &settings.color_mark;
    case 4:
      return &settings.color_today;
    case 5:
      return &settings.color_cursor;
    default:
      return &settings.color_normal;
  }
}

// The attribute a grid cell shows: rows through background and blink, columns
// through the foreground colours.
uint8_t CellAttr(GridCell c) { return uint8_t((c.row - kGridTop) * 16 + (c.col - kGridLeft)); }

void FullDrawing() {
  set_window(0, 0, 24, 79);
  cur_attr = settings.color_normal;
  clear_window();
  for (uint8_t r = kGridTop; r <= kGridBottom; ++r) {
    for (uint8_t c = kGridLeft; c <= kGridRight; ++c) PutAt(r, c, CellAttr({r, c}), '*');
  }
  if (colour_role < 1 || colour_role > 5) colour_role = 1;
  const uint8_t attr = *RoleField(colour_role);
  WriteAt(1, 1, attr,
          "Pick one of these to change colors\r"
          "\r"
          "\r"
          "[\001N]ormal text  [\001H]ilight  [\001M]ark  [\001T]oday  [\001C]ursor\r"
          "\r"
          "Here is what your text will look like.\r"
          "in          text.\r"
          "\r"
          "Cursor to the desired color attribute --->\r"
          "then press [Enter].     [Esc] to leave.");
  // Pointers above the key letters of row 4.
  static const uint8_t kPointerCols[5] = {2, 17, 28, 36, 45};
  for (uint8_t col : kPointerCols) PutAt(2, col, attr, 0x1F);
  WriteAt(7, 4, attr, kRoleNames[colour_role]);
  WriteAt(2, 50, attr, kRoleNames[colour_role]);
}

void MarkerDrawing() {
  go_to(grid_pos.row, grid_pos.col);
  set_cursor();
  picked_attr = CellAttr(grid_pos);
  PutAt(grid_pos.row, grid_pos.col, picked_attr, 0x08);
  WriteAt(1, 50, picked_attr, " Color: ");
  for (uint8_t role = 1; role <= 5; ++role) {
    WriteAt(17 + role, 60, *RoleField(role), kRoleNames[role]);
  }
  const uint8_t normal = settings.color_normal;
  if (grid_prev.col != grid_pos.col) PutAt(0, grid_prev.col, normal, ' ');
  if (grid_prev.row != grid_pos.row) PutAt(grid_prev.row, 59, normal, ' ');
  PutAt(0, grid_pos.col, normal, 0x1F);
  PutAt(grid_pos.row, 59, normal, 0x10);
  grid_prev = grid_pos;
}

// Moves the picking cursor by (dr, dc) when the grid has room; the cell left
// shows its asterisk again.
void MoveCursor(int dr, int dc) {
  const int r = grid_pos.row + dr, c = grid_pos.col + dc;
  if (r < kGridTop || r > kGridBottom || c < kGridLeft || c > kGridRight) return;
  PutAt(grid_pos.row, grid_pos.col, CellAttr(grid_pos), '*');
  grid_pos = {uint8_t(r), uint8_t(c)};
}

}  // namespace

void ColourScreen() {
  const SavedScreen s = SaveScreen();
  refresh_request = 1;  // the whole file screen is rebuilt in the new colours
  mouse_hide();         // the screen takes no clicks; the pointer would hide a colour
  set_window(0, 0, 24, 79);
  cur_attr = settings.color_normal;
  open_window();
  grid_pos = {kGridTop, kGridLeft};
  FullDrawing();
  MarkerDrawing();

  for (;;) {
    const uint16_t key = WaitKey();
    const uint8_t ch = to_upper(uint8_t(key & 0xFF));
    const uint8_t scan = uint8_t(key >> 8);
    if (ch == 0x1B) break;
    const char* const kRoleKeys = "NHMTC";
    bool full = false;
    for (uint8_t i = 0; i < 5; ++i) {
      if (ch == uint8_t(kRoleKeys[i])) {
        colour_role = uint8_t(i + 1);
        full = true;
      }
    }
    if (ch == 0x0D) {
      *RoleField(colour_role) = picked_attr;
      full = true;
    } else if (ch == 0) {
      if (scan == pc::kScanDown) MoveCursor(1, 0);
      if (scan == pc::kScanUp) MoveCursor(-1, 0);
      if (scan == pc::kScanLeft) MoveCursor(0, -1);
      if (scan == pc::kScanRight) MoveCursor(0, 1);
    }
    if (full) FullDrawing();
    MarkerDrawing();
  }

  close_window();
  RestoreScreenState(s);
  cursor_hide();
  mouse_show();
}

void EditBoxChars() {
  // The characters that slots 1 to 11 stand for.
  static const uint8_t kIbmChars[11] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC5, 0xB3,
                                        0xC4, 0xC3, 0xB4, 0xC2, 0xC1};
  const SavedScreen s = SaveScreen();
  const uint8_t attr = settings.color_normal;
  set_window(12, 5, 17, 50);
  cur_attr = attr;
  open_window();
  draw_frame();
  WriteAt(13, 7, attr, "Change IBM Character\r\r                 to:");
  cursor_show();
  for (int slot = 0; slot < 12; ++slot) {
    if (slot < 11) {
      PutAt(13, 30, attr, kIbmChars[slot]);
    } else {
      WriteAt(13, 30, attr, "Other characters\r       above 127");
    }
    PutAt(15, 30, attr, settings.box_chars_user[slot]);
    go_to(15, 30);
    set_cursor();
    cur_attr = attr;
    read_line(char_buffer);
    if (char_buffer.count == kCancelled)
      break;  // the slots answered so far keep their new characters
    if (char_buffer.text[0] != '\x0D') settings.box_chars_user[slot] = uint8_t(char_buffer.text[0]);
  }
  close_window();
  RestoreScreenState(s);
  cursor_hide();
}
