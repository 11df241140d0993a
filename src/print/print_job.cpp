// The print job: which files, how many copies, confirmation and page range,
// the status box, and the page-count preview.
#include "print/print_job.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/printer_job.h"
#include "platform/text_reading.h"
#include "print/header.h"
#include "print/layout.h"
#include "print/print_channel.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/popup.h"
#include "screen/screen_writer.h"
#include "screen/slot_page.h"
#include "screen/windows.h"
#include "state/date_time.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

JobFileSource job_files = nullptr;

namespace {

// The input is read from the host in large pieces and handed to the engine in
// its blocks of kInputBlockSize bytes: a block is full whenever the file still
// holds that much, exactly as one read of the block would give it.
constexpr uint32_t kReadAhead = 256 * 1024;  // bytes
uint8_t read_ahead[kReadAhead];
uint32_t ahead_pos, ahead_end;
bool ahead_eof;

void ResetReadAhead() { ahead_pos = ahead_end = 0, ahead_eof = false; }

bool ReadInputBlock(uint32_t* done) {
  while (!ahead_eof && ahead_end - ahead_pos < uint32_t(kInputBlockSize)) {
    std::memmove(read_ahead, read_ahead + ahead_pos, ahead_end - ahead_pos);
    ahead_end -= ahead_pos;
    ahead_pos = 0;
    uint32_t got = 0;
    if (!pc::int21_read(input_handle, read_ahead + ahead_end, kReadAhead - ahead_end, &got))
      return false;
    if (got == 0) ahead_eof = true;
    ahead_end += got;
  }
  const uint32_t n = std::min(ahead_end - ahead_pos, uint32_t(kInputBlockSize));
  std::memcpy(input_block, read_ahead + ahead_pos, n);
  ahead_pos += n;
  *done = n;
  return true;
}

InputBuffer<65> typed_name;  // a name typed at the confirmation pop-up
bool job_cancelled = false;  // Esc at the confirmation or the page range

// A name as it is, with no mark-up: names may hold any byte.
void WriteName(int row, int col, const char* name) {
  go_to(row, col);
  for (int i = 0; i < 65 && name[i] != 0; ++i) put_char(uint8_t(name[i]));
}

void WriteNumber5(int row, int col, uint16_t value) {
  go_to(row, col);
  char digits[5];
  for (int i = 4; i >= 0; --i) {
    digits[i] = char('0' + value % 10);
    value = uint16_t(value / 10);
  }
  bool leading = true;
  for (char d : digits) {
    if (d != '0') leading = false;
    put_char(leading ? ' ' : uint8_t(d));
  }
}

void SetCursor(SlotPos s) {
  cur_row = int8_t(s.row);
  cur_col = s.col;
  set_output_pos();
}

void WriteBlanks(int row, int col, int n) {
  go_to(row, col);
  for (int i = 0; i < n; ++i) put_char(' ');
}

// Reads one answer of up to buf.max characters at (row, col).
template <int Max>
void ReadAnswer(InputBuffer<Max>& buf, int row, int col) {
  go_to(row, col);
  set_cursor();
  cursor_show();
  read_line(buf);
  cursor_hide();
}

void ErrorExit() {
  CloseInputFile();
  beep(kToneError);
}

// "Copies:" and the count at the top of the screen, as the file list shows it.
void ShowCopies(uint8_t count) {
  SavedScreen saved = SaveScreen();
  set_window(0, 0, 0, 16);
  cur_attr = settings.color_mark;
  clear_window();
  WriteAt(0, 1, "Copies:");
  WriteNumber5(0, 9, count);
  RestoreScreen(saved);
}

// The status box covers the top rows for the whole job; what it covered comes
// back when the job ends.
bool status_window_open = false;

void DrawStatusBox() {
  SavedScreen saved = SaveScreen();
  set_window(1, 1, 3, 78);
  cur_attr = settings.color_highlight;
  if (!status_window_open) {
    status_window_open = open_window();
  }
  clear_window();
  draw_frame();
  WriteAt(2, 45,
          redirecting ? " Writing.. Press [Esc] to abort" : " Printing. Press [Esc] to abort");
  WriteName(2, 3, current_name);
  WriteAt(2, 20, " PAGE # : ");
  WriteNumber5(2, 30, start_page);
  RestoreScreen(saved);
}

// Tells the printer port what this copy prints: the file's name for the job's
// title, the sheet's lines, and the widest line the margins in force allow (the
// first line of a file holds one character more), so that a CUPS text job lays
// out one page per sheet.
void DescribeJob() {
  uint16_t left = 0, right = 0;
  MarginsInForce(&left, &right);
  const uint32_t numbers = settings.print_line_numbers == 1 ? kLineNumberWidth : 0;
  uint32_t columns = settings.use_compress == 1 ? 132 : 80;
  if (right != 0) {
    columns = std::max(columns, right + numbers);
  } else {
    columns += left + numbers;  // no right margin in force
  }
  pc::printer_job_info({pc::printer_title_for(current_name), settings.page_length,
                        uint16_t(columns + 1 < 0xFFFF ? columns + 1 : 0xFFFF)});
}

bool OpenInput() {
  if (!pc::int21_open(current_name, 0, &input_handle)) return false;
  input_open = 1;
  ResetReadAhead();
  // A file printed onto itself (a redirect file or a printer path that is the
  // file being read) would grow without end.
  if (!counting_only && pc::same_file(input_handle, printer_handle)) {
    CloseInputFile();
    return false;
  }
  text_utf8 = pc::file_text_reading(input_handle) == pc::TextReading::kUtf8 ? 1 : 0;
  if (text_utf8 && !counting_only) pc::printer_text_utf8(printer_handle, true);
  return true;
}

}  // namespace

bool PrintCopy() {
  if (waiting_abort == 1) waiting_abort = 0;  // the file it dropped is over
  sheet_number = 1;
  first_sheet = 1;
  if (settings.print_mode != 0 && settings.skip_lines > 3) {
    for (int i = 0; i < settings.skip_lines / 2; ++i) {
      PutByte(13);
      PutByte(10);
    }
  }
  if (start_page == 1) skipping = 0;
  layout.column = settings.left_margin;
  layout.line_number = 1;
  if (!OpenInput()) {
    ErrorExit();
    return false;
  }
  // A printer is told each copy (a PDF redirect file is a printer too).
  if (!counting_only && (!redirecting || pc::printer_lays_out_sheets(printer_handle)))
    DescribeJob();
  if (!counting_only) {
    ReadClockDate();
    DrawStatusBox();
  }
  layout.line_count = 1;
  if (settings.header_off == 0) {
    uint8_t saved = skipping;
    skipping = 0;  // the header heads the first printed sheet, also of a page range
    WriteHeader();
    skipping = saved;
    layout.line_count = 6;
  }
  if (settings.single_sheet == 1 && !counting_only) {
    abort_request = 0;
    SheetPrompt();
    if (abort_request != 0) {
      ErrorExit();
      return false;
    }
  }
  layout.first_line_pending = 1;
  FlushControl();
  layout.wrapped = 0;

  for (;;) {
    uint32_t done = 0;
    if (!ReadInputBlock(&done)) {
      ErrorExit();
      return false;
    }
    if (done == 0) {
      FinishText();
      if (text_write_failed) {
        ErrorExit();
        return false;
      }
      break;
    }
    block_length = uint16_t(done);
    FormatBlock();
    if (text_write_failed) {
      ErrorExit();
      return false;
    }
    if (range_done || abort_request == 1 || abort_request == 4) break;
    if (abort_request == 2) {
      SendFormFeed(false);
      FlushControl();
      CloseInputFile();
      return false;
    }
  }

  CloseInputFile();
  if (!redirecting) {
    PutByte(13);
    FlushControl();
  }
  if (layout.last_char != 12 && abort_request != 4 && layout.line_count > 2 &&
      !(redirecting && settings.redirect_codes_off == 1)) {
    SendFormFeed(false);
    FlushControl();
  }
  return true;
}

void CloseInputFile() {
  if (!input_open) return;
  pc::int21_close(input_handle);
  input_open = 0;
  if (text_utf8) {
    text_utf8 = 0;
    pc::printer_text_utf8(printer_handle, false);
  }
}

void ResetJobState() {
  skipping = 0;
  single_file = 0;
  marks_used = 0;
  range_done = 0;
  page_number = 1;
  start_page = 1;
  abort_request = 0;
  waiting_abort = 0;
  printer_error = 0;
  text_write_failed = 0;
  printer_short_write = 0;
  status_slot = {uint8_t(cur_row), cur_col};
}

namespace {
void RunJobSteps();
}

void RunJob() {
  status_window_open = false;
  RunJobSteps();
  if (status_window_open) {
    SavedScreen saved = SaveScreen();
    close_window();
    RestoreScreen(saved);
    status_window_open = false;
  }
}

namespace {

void RunJobSteps() {
  SlotPos walk{kListTop, kFirstSlotCol};
  SetCursor(walk);
  if (!(redirecting && settings.redirect_codes_off == 1)) SendStartCodes();
  if (waiting_abort == 2) return;  // ended while the printer kept the codes waiting
  if (redirecting) copies_left = 1;
  bool counting = counting_only != 0;
  if (counting) copies_left = 1;

  for (;;) {
    if (!counting) {
      bool under_cursor = false;
      if (job_files) {
        abort_request = 0;
        if (!job_files()) return;
        if (page_range_print) skipping = 1;
      } else if (page_range_print) {
        skipping = 1;
        under_cursor = true;
      } else {
        abort_request = 0;
        SetCursor(walk);
        if (NextMarkedSlot()) {
          marks_used = 1;
          walk = {uint8_t(cur_row), cur_col};
          copies_left = slot_copies[slot_index(cur_row, cur_col)];
          ShowCopies(uint8_t(copies_left));
          SetCursor(walk);
          ToggleMark();
        } else {
          single_file = 1;
          if (marks_used) return;
          under_cursor = true;
        }
      }
      if (under_cursor) {
        SetCursor(status_slot);
        ReadSlotName();
        copies_left = 1;
        job_cancelled = false;
        if (!redirecting) {
          ConfirmFile();
          if (job_cancelled) return;
        }
        if (page_range_print) {
          AskPageRange();
          if (job_cancelled) return;
        }
      }
    }
    for (;;) {
      if (!PrintCopy()) return;
      page_number = 1;
      --copies_left;
      if (copies_left <= 0 || abort_request != 0) break;
    }
    if (single_file || counting) return;
    abort_request = 0;
  }
}

}  // namespace

void ConfirmFile() {
  SavedScreen saved = SaveScreen();
  SlotPos s = status_slot;
  job_cancelled = false;
  OpenFramed(s.row - 1, s.col - 1, s.row + 1, s.col + 13, settings.color_highlight);
  WriteName(s.row, s.col, current_name);
  uint16_t key = wait_key_or_click();
  if (key == 0) {
    // A click: the left button prints, any other cancels.
    job_cancelled = left_down == 0;
    wait_release();
  } else if (uint8_t(key) == 13) {
  } else if (uint8_t(key) == 27) {
    job_cancelled = true;
  } else {
    std::memset(current_name, ' ', 65);
    current_name[65] = 0;
    close_window();
    OpenFramed(s.row - 1, 1, s.row + 1, 69, settings.color_highlight);
    pending_key_flag = 1;
    pending_key = uint8_t(key);
    ReadAnswer(typed_name, s.row, 2);
    if (typed_name.count == kCancelled) {
      job_cancelled = true;
    } else if (typed_name.count > 0) {
      std::memcpy(current_name, typed_name.text, typed_name.count);
      current_name[typed_name.count] = 0;
    }
  }
  single_file = 1;
  close_window();
  RestoreScreen(saved);
}

void AskPageRange() {
  SavedScreen saved = SaveScreen();
  job_cancelled = false;
  OpenFramed(10, 25, 15, 55, settings.color_highlight);
  for (;;) {
    WriteBlanks(11, 27, 20);
    WriteAt(11, 27, "Start at page:");
    ReadAnswer(number_buffer, 11, 41);
    if (number_buffer.count == kCancelled) {
      print_now = 255;
      job_cancelled = true;
      break;
    }
    if (number_buffer.count == 0) {
      start_page = 1;
      break;
    }
    uint16_t v;
    if (!parse_decimal(number_buffer, &v)) continue;
    start_page = v == 0 ? 1 : v;
    break;
  }
  while (!job_cancelled) {
    WriteBlanks(14, 27, 20);
    WriteAt(14, 27, "Last page    :");
    ReadAnswer(number_buffer, 14, 41);
    if (number_buffer.count == kCancelled) {
      print_now = 255;
      job_cancelled = true;
      break;
    }
    if (number_buffer.count == 0) {
      last_page = start_page;
      break;
    }
    uint16_t v;
    if (!parse_decimal(number_buffer, &v)) continue;
    if (v < start_page) continue;
    last_page = v;
    break;
  }
  if (!job_cancelled) {
    range_done = 0;
    print_now = 1;
    page_range_print = 1;
  }
  close_window();
  RestoreScreen(saved);
}

void AskCopies() {
  SavedScreen saved = SaveScreen();
  SlotPos slot{uint8_t(cur_row), cur_col};
  OpenFramed(1, 5, 3, 27, settings.color_highlight);
  WriteAt(2, 6, "How many copies?");
  for (;;) {
    WriteBlanks(2, 23, 3);
    ReadAnswer(number_buffer, 2, 23);
    if (number_buffer.count == kCancelled || number_buffer.count == 0) break;
    uint16_t v;
    if (!parse_decimal(number_buffer, &v)) continue;
    if (v >= 99) v = 99;
    slot_copies[slot_index(slot.row, slot.col)] = uint8_t(v);
    copies_left = int16_t(v);
    break;
  }
  close_window();
  RestoreScreen(saved);
}

void PageCountPreview() {
  SavedScreen saved = SaveScreen();
  SlotPos slot{uint8_t(cur_row), cur_col};
  uint8_t saved_mode = settings.print_mode;
  uint16_t saved_start = start_page, saved_last = last_page, saved_page = page_number;
  uint8_t saved_single = single_file, saved_marks = marks_used, saved_skipping = skipping;
  int16_t saved_copies = copies_left;

  counting_only = 1;
  abort_request = 0;
  range_done = 0;
  CloseInputFile();
  SetCursor(slot);
  ReadSlotName();

  OpenFramed(15, 0, 22, 79, settings.color_today);
  WriteName(16, 1, current_name);
  WriteAt(16, 13, " In print mode   \xBA                 will print     ");
  go_to(17, 1);
  for (int i = 0; i < 78; ++i) put_char(0xCD);
  for (int mode = 0; mode < 4; ++mode) {
    go_to(18 + mode, 1);
    char row[] = "                       0     \xBA                  1 page(s). ";
    row[23] = char('0' + mode);
    write_text(row);
  }

  for (uint8_t mode = 0; mode < 4; ++mode) {
    settings.print_mode = mode;
    page_number = 1;
    start_page = 1;
    counter_pos = {uint8_t(18 + mode), 45};
    single_file = 1;
    marks_used = 0;
    skipping = 0;
    range_done = 0;
    SetCursor(slot);
    status_slot = slot;
    RunJob();
    CloseInputFile();
    if (abort_request == 1) break;
  }

  // A key (consumed) or the right mouse button ends the preview.
  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        break;
      }
    }
    uint16_t code;
    if (pc::int16_peek_key(&code)) {
      read_key();
      break;
    }
    pc::int28_idle();
  }

  CloseInputFile();
  close_window();
  settings.print_mode = saved_mode;
  start_page = saved_start;
  last_page = saved_last;
  page_number = saved_page;
  single_file = saved_single;
  marks_used = saved_marks;
  skipping = saved_skipping;
  copies_left = saved_copies;
  range_done = 0;
  abort_request = 0;
  counting_only = 0;
  RestoreScreen(saved);
  SetCursor(slot);
}
