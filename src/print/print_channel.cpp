// The printer channel: everything the print engine sends leaves through here.
#include "print/print_channel.h"

#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "print/job_state.h"
#include "print/layout.h"
#include "screen/input.h"
#include "screen/popup.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/settings_record.h"

uint8_t abort_request{};
uint8_t waiting_abort{};
uint8_t counting_only{};
uint8_t text_write_failed{};
uint8_t print_to_file{};
uint8_t text_utf8{};
uint8_t text_buffer[kTextBufferSize]{};
uint8_t control_buffer[kControlBufferSize]{};
uint16_t sheet_number{};
uint8_t first_sheet{};
const char* device_name = "Lpt1";
uint8_t printer_short_write{};
ChannelWriter channel_writer = DosChannelWrite;
uint8_t* put_pos = control_buffer;
uint8_t* put_limit = control_buffer + kControlBufferSize;
uint32_t text_base{};
uint32_t text_hold{};
uint8_t text_stopped{};

namespace {

bool in_text = false;  // put_pos points into text_buffer

// Page-end marks of the text: positions between bytes, not bytes, so that a
// byte 255 of the file stays an ordinary character.
constexpr int kMaxMarks = 1024;
uint32_t mark_pos[kMaxMarks];
bool mark_next[kMaxMarks];  // for a printer that lays out sheets: the next page follows
int mark_count = 0;

// A printer that lays out its sheets itself (a PDF printer) gets no printer
// codes, and each form feed as a sheet end between the bytes: these are the
// sheet ends of the control buffer (positions in it).
constexpr int kMaxControlMarks = 16;
uint32_t control_mark_pos[kMaxControlMarks];
bool control_mark_next[kMaxControlMarks];
int control_mark_count = 0;

bool SheetsOutOfBand() { return pc::printer_lays_out_sheets(printer_handle); }

// Text kept in the buffer after an early write-out: enough for the longest
// word-wrap look-back of a block.
constexpr uint32_t kKeptTail = 4096;
constexpr uint32_t kMinFree = 2048;

constexpr uint16_t kKeyEscape = 0x011B;

// While a redirect file that is a regular file is written, the channel's writes
// gather here and reach the file in large pieces: one DOS write per block
// would cost the host a system call for every 3 KB of output. A printer, a
// pipe or a device gets each write at once, as it is sent.
constexpr uint32_t kFileBufferSize = 1 << 20;  // bytes
uint8_t file_buffer[kFileBufferSize];
uint32_t file_buffered = 0;
bool buffer_file_writes = false;

// A key came while the printer kept a write waiting: the Esc check, as between
// two characters. False when the answer stops the write: the rest of the file
// (T) or the whole job (Esc) goes nowhere, and the text is formatted no further.
bool AnswerWhilePrinterWaits() {
  uint16_t code;
  if (!pc::int16_peek_key(&code)) return true;  // a click: printing takes none
  CheckEscapeKey();
  if (abort_request != 1 && abort_request != 2) return true;
  waiting_abort = abort_request;
  if (waiting_abort == 2) {
    pc::printer_cancel(printer_handle);
  } else {
    pc::printer_drop_waiting(printer_handle);
  }
  if (in_text) text_stopped = 1;
  return false;
}

bool WriteOut(const uint8_t* bytes, uint32_t count) {
  uint32_t done = 0;
  if (!pc::int21_write(printer_handle, bytes, count, &done)) return false;
  if (done != count) {
    printer_short_write = 1;
    return false;
  }
  // A printer that takes nothing lets a key through: it is answered before the
  // rest goes on.
  while (pc::printer_busy(printer_handle)) {
    if (!AnswerWhilePrinterWaits()) return true;
    if (!pc::printer_go_on(printer_handle)) return false;
  }
  return true;
}

bool FlushFileBuffer() {
  const uint32_t n = file_buffered;
  file_buffered = 0;
  return n == 0 || WriteOut(file_buffer, n);
}

bool Write(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return true;          // nothing to send: a pipe starts no job for it
  if (waiting_abort != 0) return true;  // answered while the printer waited: dropped
  return channel_writer(bytes, count);
}

void WriteNumber5(int row, int col, uint16_t value) {
  go_to(row, col);
  char digits[6];
  uint16_t v = value;
  for (int i = 4; i >= 0; --i) {
    digits[i] = char('0' + v % 10);
    v = uint16_t(v / 10);
  }
  bool leading = true;
  for (int i = 0; i < 5; ++i) {
    if (digits[i] != '0') leading = false;
    put_char(leading ? ' ' : uint8_t(digits[i]));
  }
}

// A sheet of single-sheet feeding is full: the next one is asked for, unless
// it was the last sheet of an entered page range.
void SheetFull() {
  if (print_now == 1 && int(sheet_number) > int(last_page) - int(start_page)) return;
  SheetPrompt();
}

void DropMarksUpTo(uint32_t end) {
  int k = 0;
  while (k < mark_count && mark_pos[k] <= end) ++k;
  if (k == 0) return;
  std::memmove(mark_pos, mark_pos + k, sizeof(uint32_t) * uint32_t(mark_count - k));
  std::memmove(mark_next, mark_next + k, sizeof(bool) * uint32_t(mark_count - k));
  mark_count -= k;
}

// Writes n bytes whose first is at position `base`, telling the printer each of
// the `count` sheet ends at positions up to base + n where it falls.
bool WriteWithSheetEnds(const uint8_t* bytes, uint32_t n, uint32_t base, const uint32_t* pos,
                        const bool* next, int count) {
  bool ok = true;
  uint32_t done = 0;
  for (int m = 0; m < count && pos[m] <= base + n; ++m) {
    const uint32_t at = pos[m] < base ? 0 : pos[m] - base;
    if (at > done) ok = Write(bytes + done, at - done) && ok;
    done = std::max(done, at);
    pc::printer_sheet_end(printer_handle, next[m]);
  }
  return Write(bytes + done, n - done) && ok;
}

// Writes the first n bytes of the text buffer (and the page-end marks up to
// their end) to the device; in counting mode, while pages are skipped or after
// Esc at a sheet prompt they are dropped instead.
void WriteTextRange(uint32_t n) {
  uint32_t end = text_base + n;
  if (counting_only || skipping || text_stopped) {
    DropMarksUpTo(end);
    return;
  }
  if (settings.single_sheet != 1) {
    const bool ok =
        mark_count != 0 && SheetsOutOfBand()
            ? WriteWithSheetEnds(text_buffer, n, text_base, mark_pos, mark_next, mark_count)
            : Write(text_buffer, n);
    if (!ok) {
      printer_error = 7;
      text_write_failed = 1;
    }
    DropMarksUpTo(end);
    return;
  }
  first_sheet = 0;
  int m = 0;
  for (uint32_t k = 0; k <= n; ++k) {
    while (m < mark_count && mark_pos[m] <= text_base + k) {
      if (SheetsOutOfBand()) pc::printer_sheet_end(printer_handle, mark_next[m]);
      ++m;
      SheetFull();
      if (abort_request == 4) break;
    }
    if (abort_request == 4 || k == n) break;
    if (!Write(&text_buffer[k], 1)) {
      printer_error = 7;
      text_write_failed = 1;
    }
    if (text_buffer[k] == 12) {
      SheetFull();
      if (abort_request == 4) break;
    }
  }
  if (abort_request == 4) text_stopped = 1;  // the rest of the block is dropped
  DropMarksUpTo(end);
}

// The text buffer is full (or a small request does not fit): write out the
// bytes that can no longer change and move the rest to the front.
void MakeTextRoom() {
  uint32_t used = uint32_t(put_pos - text_buffer);
  uint32_t hold = text_hold > text_base ? text_hold - text_base : 0;
  if (hold > used) hold = used;
  uint32_t upto = hold;
  // A single line that alone nearly fills the buffer: keep only its tail.
  if (used - upto > kTextBufferSize - kMinFree) upto = used - kKeptTail;
  if (upto == 0) return;
  WriteTextRange(upto);
  std::memmove(text_buffer, text_buffer + upto, used - upto);
  put_pos -= upto;
  text_base += upto;
}

// A mark at the end of the formatted text: a page-end mark, or a sheet end.
void AddTextMark(bool next_page) {
  if (mark_count == kMaxMarks) {
    // Called at a page end, where everything before is final.
    text_hold = TextPos();
    uint32_t used = uint32_t(put_pos - text_buffer);
    WriteTextRange(used);
    put_pos = text_buffer;
    text_base += used;
  }
  mark_next[mark_count] = next_page;
  mark_pos[mark_count++] = TextPos();
}

// A sheet end for a printer that lays out its sheets, where the output is now.
void NoteSheetEnd(bool next_page) {
  if (in_text) return AddTextMark(next_page);
  if (control_mark_count == kMaxControlMarks) FlushControl();
  control_mark_pos[control_mark_count] = uint32_t(put_pos - control_buffer);
  control_mark_next[control_mark_count++] = next_page;
}

}  // namespace

bool DosChannelWrite(const uint8_t* bytes, uint32_t count) {
  if (!buffer_file_writes) return WriteOut(bytes, count);
  if (count > kFileBufferSize - file_buffered && !FlushFileBuffer()) return false;
  if (count >= kFileBufferSize) return WriteOut(bytes, count);
  std::memcpy(file_buffer + file_buffered, bytes, count);
  file_buffered += count;
  return true;
}

void PutGlyph(uint8_t b) {
  if (text_utf8 == 0 || b < 0x80) {
    PutByte(b);
    return;
  }
  std::string utf8;
  pc::append_utf8(&utf8, pc::kCp437ToUnicode[b]);
  for (char c : utf8) PutByte(uint8_t(c));
}

void PutOverflow() {
  if (in_text) {
    MakeTextRoom();
  } else {
    FlushControl();
  }
}

void FlushControl() {
  if (in_text) return;  // control output is never flushed in the middle of a block
  uint32_t count = uint32_t(put_pos - control_buffer);
  const bool ok =
      counting_only != 0 ||
      (control_mark_count == 0 ? Write(control_buffer, count)
                               : WriteWithSheetEnds(control_buffer, count, 0, control_mark_pos,
                                                    control_mark_next, control_mark_count));
  control_mark_count = 0;
  // A failed control write is remembered, but never hides an earlier "not ready".
  if (!ok && printer_error == 0) printer_error = 1;
  put_pos = control_buffer;
  put_limit = control_buffer + kControlBufferSize;
  if (waiting_abort != 0) abort_request = waiting_abort;
}

void SendCode(const uint8_t* code) {
  if (SheetsOutOfBand()) return;  // codes are printer bytes, not text
  for (int i = 0; i < kCodeMaxBytes && code[i] != kCodeEnd; ++i) PutByte(code[i]);
}

void SendStartCodes() {
  in_text = false;
  control_mark_count = 0;
  put_pos = control_buffer;
  put_limit = control_buffer + kControlBufferSize;
  SendCode(settings.printer_code_init);
  if (settings.use_compress == 1) SendCode(settings.printer_code_compress);
  if (settings.use_pica == 1) SendCode(settings.printer_code_pica);
  if (settings.use_nlq == 1) SendCode(settings.printer_code_nlq);
  if (settings.use_special == 1) SendCode(settings.printer_code_special);
  FlushControl();
}

void SendFormFeed(bool page_end_mark) {
  if (counting_only) return;
  if (SheetsOutOfBand()) {
    // A page end inside the text begins the next page at once, unless it ends
    // a page range; the job's other form feeds only end the sheet.
    NoteSheetEnd(in_text && range_done == 0);
    return;
  }
  if (!page_end_mark) {
    SendCode(settings.printer_code_formfeed);
    return;
  }
  if (!in_text) return;  // the mark only means something inside the formatted text
  AddTextMark(false);
}

void SendEndCode() { SendCode(settings.printer_code_end); }

void BeginTextBlock() {
  in_text = true;
  put_pos = text_buffer;
  put_limit = text_buffer + kTextBufferSize;
  text_base = 0;
  text_hold = 0;
  text_stopped = 0;
  mark_count = 0;
}

void TruncateText(uint32_t p) {
  if (p < text_base) p = text_base;
  if (p < TextPos()) put_pos = text_buffer + (p - text_base);
  while (mark_count > 0 && mark_pos[mark_count - 1] > p) --mark_count;
}

void DiscardText() {
  text_base = TextPos();
  put_pos = text_buffer;
  mark_count = 0;
}

uint32_t TextRoom(uint32_t n) {
  if (uint32_t(put_limit - put_pos) < n) MakeTextRoom();
  return uint32_t(put_limit - put_pos);
}

void EndTextBlock() {
  in_text = false;
  put_pos = control_buffer;
  put_limit = control_buffer + kControlBufferSize;
  mark_count = 0;
  // Esc checks after the answer may have cleared it (a run of plain text does).
  if (waiting_abort != 0) abort_request = waiting_abort;
}

void WriteTextBlock(uint16_t count) {
  uint32_t used = uint32_t(put_pos - text_buffer);
  WriteTextRange(count < used ? count : used);
  EndTextBlock();
}

void SheetPrompt() {
  SavedScreen saved = SaveScreen();
  OpenFramed(7, 7, 18, 63, settings.color_highlight);
  set_window(7, 9, 18, 63);  // text lines return to column 9
  WriteAt(8, 9,
          "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
          "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\r"
          "S I N G L E   S H E E T   F E E D\r"
          "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
          "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\r"
          "\r"
          "Insert page:       and press a key.");
  set_window(7, 7, 18, 63);
  if (!first_sheet) ++sheet_number;
  WriteNumber5(12, 21, sheet_number);
  uint16_t key = wait_key_or_click();
  if (key != 0 && uint8_t(key) == 27) abort_request = 4;
  close_window();
  RestoreScreen(saved);
}

void CheckEscapeKey() {
  uint16_t key = read_key();
  if (key != kKeyEscape) return;  // any other key typed while printing is dropped
  if (counting_only) {
    abort_request = 1;
    return;
  }
  SavedScreen saved = SaveScreen();
  OpenFramed(11, 0, 13, 79, settings.color_highlight);
  WriteAt(12, 10, "[Esc] Abort ALL     [T]his file  or     [C]ontinue");
  delay(50);
  for (;;) {
    uint8_t c = to_upper(uint8_t(read_key()));
    if (c == 27) {
      abort_request = 2;
      break;
    }
    if (c == 'T') {
      abort_request = 1;
      beep(kToneError);
      break;
    }
    if (c == 'C') {
      abort_request = 0;
      break;
    }
  }
  close_window();
  RestoreScreen(saved);
}

void FinishPrinterJob() {
  while (!pc::printer_finish(printer_handle)) {
    uint16_t code;
    if (!pc::int16_peek_key(&code)) continue;  // a click: nothing to answer
    CheckEscapeKey();
    if (abort_request == 1 || abort_request == 2) {
      waiting_abort = 2;
      pc::printer_cancel(printer_handle);
      return;
    }
  }
}

void GatherFileWrites(bool on) { buffer_file_writes = on; }

bool FlushGatheredWrites() {
  const bool ok = FlushFileBuffer();
  buffer_file_writes = false;
  return ok;
}
