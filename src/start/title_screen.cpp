// The title screen: the product name in block letters drawn three times for a
// shaded look, the version box and the key prompt.
#include <cstring>

#include "platform/clock.h"
#include "platform/video.h"
#include "screen/input.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "start/main_loop.h"
#include "state/settings_record.h"

namespace {

constexpr int kGlyphRows = 7;

// Letter shapes, '#' for a shaded cell; rows of one letter have one width.
struct Glyph {
  const char* rows[kGlyphRows];
};
constexpr Glyph kQ = {
    {" ###### ", "##    ##", "##    ##", "##    ##", "##  # ##", "##   ## ", " #### ##"}};
constexpr Glyph kU = {
    {"       ", "       ", "##   ##", "##   ##", "##   ##", "##   ##", " ######"}};
constexpr Glyph kI = {{" ## ", "    ", "### ", " ## ", " ## ", " ## ", "####"}};
constexpr Glyph kL = {{"### ", " ## ", " ## ", " ## ", " ## ", " ## ", "####"}};
constexpr Glyph kM = {{"          ", "          ", "######### ", "##  ##  ##", "##  ##  ##",
                       "##  ##  ##", "##  ##  ##"}};
constexpr Glyph kA = {
    {"       ", "       ", " ##### ", "     ##", " ######", "##   ##", " ######"}};
constexpr Glyph kT = {{" ##   ", " ##   ", "######", " ##   ", " ##   ", " ## ##", "  ### "}};
constexpr Glyph kE = {
    {"       ", "       ", " ##### ", "##   ##", "#######", "##     ", " ######"}};

constexpr const Glyph* kLine1[] = {&kQ, &kU, &kI, &kL, &kL};
constexpr const Glyph* kLine2[] = {&kM, &kA, &kT, &kE};
constexpr int kLine1Indent = 10;  // columns, keeps the first line clear of the version box
constexpr int kLine2Indent = 18;
constexpr int kLetterGap = 2;

char block_text[2048];
int block_length = 0;

void append(char c) {
  if (block_length + 1 < int(sizeof block_text)) block_text[block_length++] = c;
}

template <size_t N>
void append_line(const Glyph* const (&letters)[N], int indent) {
  for (int r = 0; r < kGlyphRows; ++r) {
    if (r > 0) append('\r');
    for (int i = 0; i < indent; ++i) append(' ');
    for (const Glyph* g : letters) {
      for (const char* p = g->rows[r]; *p; ++p) append(*p == '#' ? '\xB0' : ' ');
      for (int i = 0; i < kLetterGap; ++i) append(' ');
    }
  }
}

// Two lines of letters, two empty rows after each; written from row r the text
// ends on row r + 17.
const char* block_letters() {
  if (block_length == 0) {
    append_line(kLine1, kLine1Indent);
    append('\r');
    append('\r');
    append('\r');
    append_line(kLine2, kLine2Indent);
    append('\r');
    append('\r');
    block_text[block_length] = '\0';
  }
  return block_text;
}

void fill(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
  set_window(top, left, bottom, right);
  cur_attr = attr;
  clear_window();
}

void draw_pass(int row, int col, bool shaded, uint8_t shade, uint8_t attr) {
  win_left = uint8_t(col);
  cur_attr = attr;
  go_to(row, col);
  if (shaded) {
    write_text_shaded(block_letters(), shade);
  } else {
    write_text(block_letters());
  }
}

}  // namespace

void show_title_screen() {
  const uint8_t normal = settings.color_normal, highlight = settings.color_highlight;
  const bool colour = video_segment == pc::kSegmentColour;
  transparent_spaces = 1;

  fill(0, 0, 24, 79, normal);
  if (colour) fill_screen_blank();
  fill(21, 0, 24, 53, normal);

  fill(1, 1, 24, 69, highlight);
  cur_attr = highlight;
  for (int r = 1; r <= 24; ++r) {
    go_to(r, 2);
    put_char(0xDC);
    go_to(r, 68);
    put_char(0xDC);
  }

  set_window(0, 0, 24, 79);
  if (colour) draw_pass(3, 0, false, 0, normal);
  draw_pass(4, 1, true, 0xDE, normal);
  draw_pass(4, 2, true, 0xB2, highlight);

  cur_attr = highlight;
  go_to(21, 49);
  write_text("(tm)");

  cur_attr = normal;
  invert_attr();
  fill(0, 56, 5, 78, cur_attr);
  fill(1, 57, 6, 79, normal);
  draw_frame();
  go_to(2, 59);
  write_text("V6.0");

  fill(21, 3, 24, 46, normal);
  draw_frame();

  set_window(0, 0, 24, 79);
  cur_attr = settings.color_cursor;
  go_to(22, 55);
  write_text(" Press a key ");
  cur_row = 24;
  cur_col = 74;
  set_output_pos();
  set_cursor();
  transparent_spaces = 0;

  if (settings.pause_at_title == 1) {
    bool pending = false;
    if (mouse_present) {
      mouse_read_presses();
      pending = buttons_down != 0;
    }
    if (!pending && wait_key_or_click() == 0) pending = true;
    // A click must not reach the file list as a press on whatever lies under it.
    if (pending) wait_release();
  } else {
    // No wait: the screen is shown once, as a splash, before the file list
    // is drawn over it.
    pc::idle_wait(0);
  }
  cur_attr = 0x30;
}
