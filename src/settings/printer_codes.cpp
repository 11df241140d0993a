// The printer control codes editor (seven codes typed in as decimal values) and
// the printer table that installs the codes of one of eighteen printers.
#include "settings/printer_codes.h"

#include "platform/idle.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/pulldown.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/settings_record.h"

namespace {

constexpr uint8_t E = kCodeEnd;

// One editable code: its key, its line on the editor screen (the label, a
// leader of dots, " SET AS:", ending at column 46), its label in the edit
// window and the top row of that window.
struct CodeLine {
  uint8_t key;
  const char* head;  // \001 marks the key letter
  uint8_t dots;
  const char* label;
  uint8_t edit_top;
};

const CodeLine kCodes[7] = {
    {'I', "\001Initialize code  ", 19, "Initializing code:          ", 11},
    {'F', "\001FormFeed  ( usually 12) ", 12, "FormFeed   (12):            ", 12},
    {'S', "\001Special  ( User's choice ) ", 9, "Special                     ", 13},
    {'P', "\001Pica (normal) ", 22, "Pica (normal)               ", 14},
    {'C', "\001Compress mode ", 22, "Compress mode               ", 15},
    {'N', "\001Nlq (near letter quality) ", 10, "NLQ                         ", 16},
    {'E', "\001End code ", 27, "End (send at end of print)  ", 17},
};

uint8_t* CodeField(int i) {
  uint8_t* const fields[7] = {settings.printer_code_init,     settings.printer_code_formfeed,
                              settings.printer_code_special,  settings.printer_code_pica,
                              settings.printer_code_compress, settings.printer_code_nlq,
                              settings.printer_code_end};
  return fields[i];
}

// Writes the values of a code string up to its first 255: at most `max_values`,
// each in three columns and a blank, none starting at or beyond `stop_col`.
void WriteCodeValues(const uint8_t* code, int row, int col, int max_values, int stop_col) {
  for (int i = 0; i < max_values && i < 11 && code[i] != kCodeEnd; ++i) {
    const int c = col + 4 * i;
    if (c >= stop_col) break;
    go_to(row, c);
    write_3digits(code[i]);
  }
}

// A two-column number, a leading zero shown as a blank.
void WriteTwoDigits(int row, int col, uint8_t n) {
  PutAt(row, col, cur_attr, n >= 10 ? uint8_t('0' + n / 10 % 10) : ' ');
  PutAt(row, col + 1, cur_attr, uint8_t('0' + n % 10));
}

}  // namespace

const uint8_t kPrinterTable[kPrinterCount][24] = {
    /* 1 Generic */ {E, E, E, E},
    /* 2 Diconix Inkjet 150 */ {27, 64, 27, 7, E, 18, 27, 73, 0, E, 27, 73, 2, E, 27, 15, E},
    /* 3 Epson LQ */ {27, 64, 27, 116, 1, E, 27, 18, 27, 80, E, 27, 120, 1, E, 27, 15, E},
    /* 4 Epson FX */ {27, 64, 27, 116, 1, E, 18, E, 27, 71, E, 15, E},
    /* 5 Epson LX-800 */ {27, 64, 27, 116, 1, E, 27, 80, E, 27, 120, 1, E, 27, 15, E},
    /* 6 Epson 4000/4500, LQ series */ {27, 64, 27, 116, 1, E, 27, 80, E, 27, 120, 1, E, 27, 15, E},
    /* 7 IBM Graphic printer */ {27, 55, E, 18, 27, 72, E, 27, 71, E, 15, E},
    /* 8 IBM ProPrinter */ {27, 55, E, 18, 27, 73, 0, E, 27, 73, 2, E, 15, E},
    /* 9 Nec P2200 */ {28, 64, 27, 54, E, 18, 27, 80, E, 27, 120, 1, E, 15, E},
    /* A Nec P5XL */ {28, 64, E, 18, 27, 80, E, 27, 120, 1, E, 15, E},
    /* B Okidata 92/93 */ {24, E, 30, 27, 48, E, 27, 49, E, 29, E},
    /* C Panasonic KX-P1091 */ {27, 64, 27, 55, E, 27, 80, E, 27, 110, E, 27, 15, E},
    /* D Panasonic KX-P1080i */ {27, 109, 2, E, 18, 27, 120, 0, E, 27, 120, 1, E, 27, 15, E},
    /* E Panasonic KX-P1124 */ {27, 64, 26, 50, E, 18, 27, 120, 0, E, 27, 120, 1, E, 15, E},
    /* F Tandy DMP 130A, Tandy mode */ {E, 27, 19, E, 27, 18, E, 27, 20, E},
    /* G Tandy DMP 130A, IBM mode */ {E, 27, 18, E, 27, 73, 2, E, 27, 15, E},
    /* H Toshiba 321 */ {E, 27, 93, E, 27, 42, 50, E, 27, 42, 48, 27, 91, E},
    /* I Citizen MSP 20/40/50 */ {27, 64, 27, 55, E, 27, 120, 0, 18, E, 27, 120, 1, E, 15, E},
};

void InstallPrinter(int n) {
  if (n < 0 || n >= kPrinterCount) return;
  uint8_t* const targets[4] = {settings.printer_code_init, settings.printer_code_pica,
                               settings.printer_code_nlq, settings.printer_code_compress};
  const uint8_t* src = kPrinterTable[n];
  for (uint8_t* field : targets) {
    int i = 0;
    do {
      field[i] = *src;
    } while (*src++ != kCodeEnd && ++i < 11);
  }
  uint8_t* end = settings.printer_code_end;
  if (settings.printer_code_init[0] == 27 && settings.printer_code_init[1] == 64) {
    end[0] = 27;
    end[1] = 64;
    end[2] = kCodeEnd;
  } else {
    end[0] = kCodeEnd;
  }
}

void ShowCodeLists() {
  for (int i = 0; i < 7; ++i) {
    const int row = 10 + i;
    cur_attr = settings.color_normal;
    go_to(row, 49);
    for (int c = 49; c <= 78; ++c) put_char(' ');
    WriteCodeValues(CodeField(i), row, 49, 9, 77);
  }
}

void EditPrinterCode(uint8_t* code) {
  int which = -1;
  for (int i = 0; i < 7; ++i) {
    if (CodeField(i) == code) which = i;
  }
  if (which < 0) return;
  const CodeLine& line = kCodes[which];
  const int t = line.edit_top;
  const uint8_t attr = settings.color_highlight;

  const SavedScreen s = SaveScreen();
  set_window(uint8_t(t), 3, uint8_t(t + 6), 69);
  cur_attr = attr;
  open_window();
  draw_frame();
  cur_attr = attr;
  WriteCodeValues(code, t + 1, 5, 10, 80);
  WriteAt(t + 5, 5, attr,
          "[Enter] on blank string when done.\rEnter 255 as 1st code to Deselect code to prn");
  WriteAt(t + 2, 5, attr, "Enter code #       in decimal for:  ");
  WriteAt(t + 2, 41, attr, line.label);

  uint8_t k = 1;
  int pos = 0;
  int value_col = 5;
  bool finish = false;  // end the string with 255 and redraw the lists
  for (;;) {
    cur_attr = attr;
    WriteTwoDigits(t + 2, 17, k);
    ++k;
    go_to(t + 3, 5);
    for (int c = 5; c <= 14; ++c) put_char(' ');
    go_to(t + 3, 5);
    set_cursor();
    cursor_show();
    if (k > 10) {  // nine values are stored: the string is full
      finish = true;
      break;
    }
    read_line(number_buffer);
    cursor_hide();
    if (number_buffer.count == kCancelled) break;  // what was stored stays, no 255 after it
    uint16_t value = 0;
    bool stop = number_buffer.text[0] == '\x0D';
    if (!stop) {
      if (!parse_decimal(number_buffer, &value)) {
        stop = true;  // the converter has sounded the error tone
      } else if (value > 255) {
        beep(kToneError);
        stop = true;
      }
    }
    if (stop) {
      finish = k > 2;  // at least one value was stored in this edit
      break;
    }
    code[pos++] = uint8_t(value);
    cur_attr = attr;
    go_to(t + 4, value_col);
    write_3digits(value);
    value_col += 5;
  }
  cursor_hide();
  if (finish) code[pos] = kCodeEnd;
  close_window();
  RestoreScreenState(s);
  // Also after a cancel: the values typed so far are stored and the list shows them.
  ShowCodeLists();
}

void PrinterCodesEditor() {
  const SavedScreen s = SaveScreen();
  set_window(6, 0, 19, 79);
  cur_attr = settings.color_normal;
  open_window();
  cur_attr = bar_attr;
  draw_frame();
  win_left = 3;
  cur_attr = settings.color_normal;
  go_to(8, 3);
  write_text("PRESS HIGHLIGHTED LETTER OF PRINTER CODE TO ADJUST\r");
  for (int i = 0; i < 7; ++i) {
    write_text("\r");
    write_text(kCodes[i].head);
    // The leaders alternate between two kinds of dot from line to line.
    for (int d = 0; d < kCodes[i].dots; ++d) write_text(i % 2 == 0 ? "\xF9" : "\xFA");
    write_text(" SET AS:");
  }
  ShowCodeLists();

  for (;;) {
    if (mouse_present) {
      mouse_read();
      if (right_down) {
        wait_release();
        break;
      }
      if (left_down) {
        wait_release();
        continue;
      }
    }
    test_key();
    if (!key_ready) {
      pc::int28_idle();
      continue;
    }
    const uint8_t ch = to_upper(uint8_t(read_key() & 0xFF));
    if (ch == 0x1B) break;
    for (int i = 0; i < 7; ++i) {
      if (kCodes[i].key == ch) EditPrinterCode(CodeField(i));
    }
  }
  close_window();
  RestoreScreenState(s);
}

void PrinterTable() {
  static const char kText[] =
      "Choose number of printer to install.  [Esc] to Exit.\r"
      "\r"
      " 1. Generic \xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF Default setting\r"
      " 2. Diconix Inkjet 150\r"
      " 3. Epson LQ\r"
      " 4. Epson FX\r"
      " 5. Epson LX-800\r"
      " 6. Epson 4000/4500 ActionPrinter  LQ- 500,510,800,850,1000,1010,1050,1500\r"
      "    LQ- 2500,2550\r"
      " 7. IBM Graphic printer\r"
      " 8. IBM ProPrinter\r"
      " 9. Nec P2200\r"
      " A. Nec P5XL\r"
      " B. Okidata 92/93\r"
      " C. Panasonic KX-P1091\r"
      " D. Panasonic KX-P1080i\r"
      " E. Panasonic KX-P1124\r"
      " F. Tandy DMP 130A     Tandy mode\r"
      " G. Tandy DMP 130A     IBM mode\r"
      " H. Toshiba 321\r"
      " I. Citizen MSP 20/40/50";
  const SavedScreen s = SaveScreen();
  set_window(0, 0, 24, 79);
  cur_attr = settings.color_normal;
  open_window();
  draw_frame();
  WriteAt(2, 2, settings.color_normal, kText);

  for (;;) {
    const uint8_t ch = to_upper(uint8_t(WaitKey() & 0xFF));
    if (ch == 0x1B) break;
    int n = -1;
    if (ch >= '1' && ch <= '9') n = ch - '1';
    if (ch >= 'A' && ch <= 'I') n = 9 + (ch - 'A');
    if (n < 0) continue;
    InstallPrinter(n);
    break;
  }
  flush_keys();
  close_window();
  RestoreScreenState(s);
}
