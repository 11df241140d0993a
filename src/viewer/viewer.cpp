// The viewer on the screen: entering and leaving, the text area and the key
// bar, the command loop with its keys and key-bar clicks.
#include "viewer/viewer.h"

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/text_reading.h"
#include "platform/video.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/settings_record.h"
#include "viewer/view_find.h"
#include "viewer/view_window.h"

namespace {

constexpr uint8_t kScanV = 0x2F;
constexpr uint8_t kCharEsc = 0x1B;
constexpr uint8_t kKeyBarRow = 24;
constexpr int kMessagePauses = 20;  // tenths of a second: two seconds

// The key bar, drawn in color_highlight over a row cleared in bar_attr; its
// blanks are not written, so they keep bar_attr.
constexpr char kKeyBar[] =
    "[~Esc~~] [~/~Find~]  [~Page\xF9Up~] [\x18] [\x19] [~Page\xF9"
    "Dn~]    [~Home~] [~End~] [~?nN~]";

ViewState view;
ViewScreen view_screen;
uint16_t view_handle;

// Finding: the last text (offered again at the next / or ?, for the whole
// run), its direction, and what the screen shows of it.
FindText find_text;
bool find_backwards = false;
bool find_ready = false;       // find_needle holds find_text prepared for this file
pc::FindNeedle find_needle;    // the text as this file's bytes
pc::FindNeedle marked_needle;  // the text whose matches the screen shows
bool marks_on = false;         // until the next movement
uint64_t last_match = kNoMatch;
bool key_bar_message = false;  // the key bar shows a message instead of the keys
bool marked[kViewRows][kViewCols];
constexpr uint64_t kFindNoticeAfter = 16u << 20;  // bytes looked through before the notice

uint32_t read_file(void* ctx, uint64_t offset, uint8_t* buf, uint32_t count) {
  const uint16_t handle = *static_cast<uint16_t*>(ctx);
  uint64_t at = 0;
  // A seek that fails or lands elsewhere reads nothing rather than wrong bytes.
  if (!pc::int21_seek(handle, 0, int64_t(offset), &at) || at != offset) return 0;
  uint32_t done = 0;
  if (!pc::int21_read(handle, buf, count, &done)) return 0;
  return done;
}

uint64_t file_size(void* ctx) {
  uint64_t size = 0;
  if (!pc::int21_seek(*static_cast<uint16_t*>(ctx), 2, 0, &size)) return 0;
  return size;
}

void draw_view_key_bar() {
  set_window(kKeyBarRow, 0, kKeyBarRow, 79);
  cur_attr = bar_attr;
  clear_window();
  cur_attr = settings.color_highlight;
  go_to(kKeyBarRow, 0);
  const uint8_t transparent = transparent_spaces;
  transparent_spaces = 1;
  write_text(kKeyBar);
  transparent_spaces = transparent;
}

// A framed notice on rows 7 to 9, its text from two columns in.
void show_notice(uint8_t left, uint8_t right, const char* text) {
  set_window(7, left, 9, right);
  cur_attr = settings.color_normal;
  clear_window();
  draw_frame();
  go_to(8, uint8_t(left + 2));
  write_text(text);
}

void show_reading_notice() {
  show_notice(30, 50,
              "\x01R"
              "eading \x01"
              "file ... ");
}

// A one-line message in the cleared text area, a beep, then two seconds.
void show_brief_message(int col, const char* text) {
  cur_attr = settings.color_normal;
  go_to(12, col);
  write_text(text);
  beep(kToneError);
  for (int i = 0; i < kMessagePauses; ++i) delay(10);
}

// Applies what the moves did to the text area, lays out the rows from the top
// line and writes them whole. The key bar is drawn again unless the file ended
// on this screen.
void draw_view_screen() {
  cur_attr = settings.color_normal;
  switch (view.area) {
    case kAreaScrollUp:
      scroll_text_area_up();
      break;
    case kAreaScrollDown:
      scroll_text_area_down();
      break;
    case kAreaClear:
      clear_text_area();
      break;
    case kAreaKeep:
      break;
  }
  view.area = kAreaKeep;
  text_area_scroll_done = 0;
  const bool reached_end = render_view_screen(view, &view_screen);
  if (marks_on) mark_matches(view, marked_needle, view_screen, marked);
  // The matches in the mark colour; a monochrome display shows it reversed.
  const uint8_t mark_attr = video_segment == 0xB000 ? 0x70 : settings.color_mark;
  for (int r = 0; r < kViewRows; ++r) {
    go_to(r, 0);
    for (int c = 0; c < kViewCols; ++c) {
      cur_attr = marks_on && marked[r][c] ? mark_attr : settings.color_normal;
      const ViewChar& t = view_screen.text[r][c];
      if (t.ch != 0 || t.mark != 0) {
        put_text_char(view_screen.cells[r][c], t.ch, t.mark);
      } else {
        put_char(view_screen.cells[r][c]);
      }
    }
  }
  cur_attr = settings.color_normal;
  if (!reached_end) {
    draw_view_key_bar();
    key_bar_message = false;
  }
}

void perform_end() {
  show_reading_notice();
  view_end(view);
  draw_view_screen();
}

// A screen that shows only a short tail of the file gives way to the last
// full screen. Once: a file that shrank below a screen stays as it is.
void draw_and_settle() {
  draw_view_screen();
  if (view.end_reached && view.lines_on_screen <= kTailRows) perform_end();
}

void toggle_line_end_marker() {
  line_end_marker = line_end_marker ? 0 : 1;
  view.area = kAreaClear;
  if (view.whole_file_fits) {
    view.top_line = {0, 0};
    draw_view_screen();
    view.end_reached = false;
  } else {
    draw_view_screen();
  }
}

// --- Finding ---------------------------------------------------------------

// The key bar row as a one-line message or prompt: cleared in bar_attr, the
// text from column 0 in color_highlight, then the find text when `with_text`.
void key_bar_line(const char* text, bool with_text) {
  set_window(kKeyBarRow, 0, kKeyBarRow, 79);
  cur_attr = bar_attr;
  clear_window();
  cur_attr = settings.color_highlight;
  go_to(kKeyBarRow, 0);
  write_text(text);
  if (!with_text) return;
  for (int i = 0; i < find_text.count; ++i) {
    if (find_text.wide[i] != 0)
      put_text_char(find_text.bytes[i], find_text.wide[i], 0);
    else
      put_char(find_text.bytes[i]);
    ++cur_col;
  }
}

// Asks for the text on the key bar row; false when cancelled or empty.
bool ask_find_text(bool backwards) {
  key_bar_line(backwards ? "Find back: " : "Find: ", false);
  set_output_pos();
  set_cursor();
  cursor_show();
  FindText typed = find_text;
  const bool ok = read_find_text(typed);
  cursor_hide();
  draw_view_key_bar();
  if (!ok || typed.count == 0) return false;
  find_text = typed;
  find_ready = false;
  return true;
}

void prepare_find() {
  if (find_ready) return;
  char32_t chars[kFindTextMax];
  for (int i = 0; i < find_text.count; ++i)
    chars[i] = find_text.wide[i] != 0 ? find_text.wide[i] : pc::kCp437ToUnicode[find_text.bytes[i]];
  pc::find_prepare(chars, find_text.count, view.utf8, &find_needle);
  find_ready = true;
}

void show_find_notice() {
  show_notice(28, 53,
              "\x01S"
              "earching \x01"
              "file ... ");
}

struct FindProgress {
  bool shown;
  int percent;
};

// After each block: the notice with the share looked through once the search
// takes long, and Esc, which stops it; other keys pressed meanwhile are dropped.
bool find_tick(void* ctx, uint64_t done, uint64_t total) {
  FindProgress& p = *static_cast<FindProgress*>(ctx);
  if (done >= kFindNoticeAfter) {
    if (!p.shown) show_find_notice();
    p.shown = true;
    const int percent = total ? int(done * 100 / total) : 100;
    if (percent != p.percent) {
      p.percent = percent;
      char digits[5] = {char(percent >= 100 ? '1' : ' '),
                        char(percent >= 10 ? '0' + percent / 10 % 10 : ' '),
                        char('0' + percent % 10), '%', 0};
      cur_attr = settings.color_normal;
      go_to(8, 49);
      write_text(digits);
    }
  }
  uint16_t code = 0;
  while (pc::int16_peek_key(&code)) {
    read_key();
    if (uint8_t(code) == kCharEsc) return false;
  }
  return true;
}

void show_not_found() {
  key_bar_line(" Not found: ", true);
  write_text(" ");
  key_bar_message = true;
  beep(kToneError);
}

// Finds the text from the screen on; the row of a match becomes the top row.
void run_find(bool backwards) {
  prepare_find();
  uint64_t at = 0;
  FindProgress progress{false, -1};
  FindOutcome outcome;
  if (view.whole_file_fits) {  // nothing moves: the matches show where they are
    outcome = find_in_file(view.source, find_needle, false, 0, &at, find_tick, &progress);
  } else {
    const uint64_t from = find_start(view, backwards, last_match);
    outcome = find_in_file(view.source, find_needle, backwards, from, &at, find_tick, &progress);
  }
  if (outcome == kFindFound) {
    marked_needle = find_needle;
    marks_on = true;
    if (view.whole_file_fits) {
      draw_view_screen();
      view.end_reached = false;  // as the first drawing left it
      return;
    }
    view_show_offset(view, at);
    last_match = at;
    draw_and_settle();
    return;
  }
  if (progress.shown) draw_view_screen();  // the notice goes
  if (outcome == kFindMissing) show_not_found();
}

// The find keys: / and ? ask for a text, n finds the next match in the same
// direction and N in the other. False for any other key.
bool find_key(uint8_t ch) {
  if (ch != '/' && ch != '?' && ch != 'n' && ch != 'N') return false;
  if (ch == '/' || ch == '?') {
    if (!ask_find_text(ch == '?')) return true;
    find_backwards = ch == '?';
    last_match = kNoMatch;
    run_find(find_backwards);
  } else if (find_text.count != 0) {
    run_find(ch == 'n' ? find_backwards : !find_backwards);
  }
  return true;
}

// A move leaves the matches unmarked; a find goes on from the new top row.
void end_find_marks() {
  marks_on = false;
  last_match = kNoMatch;
}

enum Outcome : uint8_t { kIgnored, kActed, kLeave };

Outcome handle_key(uint16_t key) {
  const uint8_t scan = uint8_t(key >> 8);
  if (key_bar_message) {
    draw_view_key_bar();
    key_bar_message = false;
  }
  if (scan == kScanV) {
    toggle_line_end_marker();
    return kActed;
  }
  if (uint8_t(key) == kCharEsc) return kLeave;
  if (find_key(uint8_t(key))) return kActed;
  if (view.whole_file_fits) return kIgnored;
  switch (scan) {
    case pc::kScanPgDn:
      if (view.end_reached) return kIgnored;
      end_find_marks();
      view_page_down(view);
      break;
    case pc::kScanPgUp:
      end_find_marks();
      view_page_up(view);
      break;
    case pc::kScanHome:
      end_find_marks();
      view_home(view);
      break;
    case pc::kScanDown:
      end_find_marks();
      view_line_down(view);
      break;
    case pc::kScanUp:
      end_find_marks();
      view_line_up(view);
      if (view.at_file_start) view_home(view);
      break;
    case pc::kScanEnd:
      end_find_marks();
      show_reading_notice();
      view_end(view);
      break;
    default:
      break;
  }
  draw_and_settle();
  return kActed;
}

// A left click on the key bar. Moves with a pause repeat while the button is
// held; the others act once per click.
Outcome handle_click() {
  // The key bar is the whole row, from its "[" at the screen's left edge, which
  // the pointer held in columns 1 to 77 read as column 1; off it nothing acts.
  if (mouse_y / 8 != kKeyBarRow) {
    wait_release();
    return kIgnored;
  }
  const int8_t row = cur_row;
  const uint8_t col_saved = cur_col;
  mouse_to_cell();
  const uint8_t col = cur_col;
  cur_row = row;
  cur_col = col_saved;
  if (col <= 7) {
    wait_release();
    return kLeave;
  }
  if ((col >= 9 && col <= 18) || (col >= 72 && col <= 78)) {  // [~/~Find~], [~?nN~]: / and n
    wait_release();
    find_key(col <= 18 ? '/' : 'n');
    return kActed;
  }
  if (view.whole_file_fits) return kIgnored;
  if (key_bar_message) {
    draw_view_key_bar();
    key_bar_message = false;
  }
  const bool moves = (col >= 20 && col <= 34) || (col >= 36 && col <= 50 && !view.end_reached) ||
                     (col >= 55 && col <= 62) || (col >= 64 && col <= 70);
  if (moves) end_find_marks();
  if (col >= 20 && col <= 30) {
    scroll_delay();
    scroll_delay();
    view_page_up(view);
    draw_and_settle();
  } else if (col >= 32 && col <= 34) {
    view_line_up(view);
    draw_and_settle();
    scroll_delay();
  } else if (col >= 36 && col <= 38) {
    if (view.end_reached) return kIgnored;
    view_line_down(view);
    draw_and_settle();
    scroll_delay();
  } else if (col >= 40 && col <= 50) {
    if (view.end_reached) return kIgnored;
    scroll_delay();
    scroll_delay();
    view_page_down(view);
    draw_and_settle();
  } else if (col >= 55 && col <= 62) {
    view_home(view);
    draw_and_settle();
    wait_release();
  } else if (col >= 64 && col <= 70) {
    perform_end();
    wait_release();
  } else {
    wait_release();
    return kIgnored;
  }
  // Let the front end show the step before the next repeat.
  pc::int28_idle();
  return kActed;
}

void command_loop() {
  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        return;
      }
      if (left_down) {
        const Outcome o = handle_click();
        if (o == kLeave) return;
        if (o == kActed) continue;
      }
    }
    test_key();
    if (key_ready) {
      if (handle_key(read_key()) == kLeave) return;
      continue;
    }
    pc::int28_idle();
  }
}

}  // namespace

void view_file(const char* name) {
  const int8_t saved_row = cur_row;
  const uint8_t saved_col = cur_col;
  const uint8_t saved_attr = cur_attr;
  const uint8_t top = win_top, left = win_left, bottom = win_bottom, right = win_right;

  set_window(0, 0, 24, 79);
  cur_attr = settings.color_normal;
  if (!open_window()) clear_window();

  x_min = 8;  // columns 1 to 77 of the key bar
  x_max = 77 * 8;
  y_min = y_max = kKeyBarRow * 8;
  mouse_set_area();
  mouse_x = 35 * 8;
  mouse_y = kKeyBarRow * 8;
  mouse_set_pos();
  draw_view_key_bar();

  bool opened = pc::int21_open(name, 0, &view_handle);
  if (!opened) {
    show_brief_message(33, "File Not Found");
  } else {
    uint64_t size = 0;
    if (pc::int21_seek(view_handle, 2, 0, &size) && size == 0) {
      show_brief_message(35, "EMPTY FILE!");
    } else {
      marks_on = false;
      find_ready = false;
      last_match = kNoMatch;
      key_bar_message = false;
      view_open(view, {read_file, file_size, &view_handle}, settings.filter_on != 0,
                pc::file_text_reading(view_handle) == pc::TextReading::kUtf8);
      view_home(view);
      draw_view_screen();
      if (view.lines_drawn <= kViewRows) {
        view.whole_file_fits = true;
        view.end_reached = false;
      }
      draw_view_key_bar();
      command_loop();
    }
    pc::int21_close(view_handle);
  }

  pc::video_drop_all_text();  // the characters of the text go with it
  close_window();
  set_window(top, left, bottom, right);
  cur_row = saved_row;
  cur_col = saved_col;
  cur_attr = saved_attr;
  set_output_pos();
  set_cursor();
  mouse_default_area();
  mouse_pos_from_cursor();
  mouse_set_pos();
}
