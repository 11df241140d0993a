// The page header box, dates and times, decimal fields and box characters.
#include "print/header.h"

#include "print/job_state.h"
#include "print/print_channel.h"
#include "screen/screen_writer.h"
#include "state/date_time.h"
#include "state/selection.h"
#include "state/settings_record.h"

// Builds the page header box and formats the numbers, dates and times in it, which can also go to
// the screen. WriteDecimal, WriteDate and WriteTime send their bytes through Out, which follows
// to_printer; WriteHeader sets that flag while it runs and then restores it. Box strings go
// through WritePrinterString and TranslateBoxChar instead, which do not look at the flag.
// WriteDate and WriteTime print whatever the shared DateFields and TimeFields hold at the call.
uint8_t to_printer{};
uint8_t decimal_zero_fill{};

namespace {

// Indexed by the month itself, hence the empty entry 0. Every name fills four columns, which keeps
// the date's width fixed.
constexpr char kMonthNames[13][5] = {"",     "Jan.", "Feb.", "Mar.", "Apr.", "May ", "June",
                                     "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

// One byte to the printer or to the screen at the current position.
void Out(uint8_t c) {
  if (to_printer) {
    PutByte(c);
  } else {
    put_char(c);
    ++cur_col;
  }
}

void OutText(const char* s) {
  while (*s) Out(uint8_t(*s++));
}

// The header's fixed strings (code page 437 single-line box characters).
constexpr char kHeaderLine1[] =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr char kHeaderLine3[] =
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xB4";
constexpr char kHeaderLine5[] =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xD9";
// 78 columns and the NUL. The name line must match: 18 up to the name, kNameField (59) and the
// closing border.
static_assert(sizeof(kHeaderLine1) == 79 && sizeof(kHeaderLine3) == 79 &&
              sizeof(kHeaderLine5) == 79);

constexpr int kNameField = 59;     // columns of the name on line 2
constexpr int kNameExamined = 55;  // bytes of the name looked at

void LineEnd() {
  PutByte(13);
  PutByte(10);
}

}  // namespace

// Takes 1 to 5 digits, as a sixth would overflow the 16-bit divisor, and a value that fits in
// them, as the first quotient is not reduced to one digit. With 2 digits, 7 prints as a blank and
// 7, or as 07 with zero fill.
void WriteDecimal(uint16_t value, uint8_t digits) {
  uint16_t divisor = 1;
  for (int i = 1; i < digits; ++i) divisor = uint16_t(divisor * 10);
  bool leading = !decimal_zero_fill;
  uint32_t rest = value;
  for (;;) {
    uint32_t digit = rest / divisor;
    rest %= divisor;
    if (digit != 0) leading = false;
    Out(leading ? ' ' : uint8_t('0' + digit));
    if (divisor == 1) break;
    divisor /= 10;
  }
  if (!to_printer) set_output_pos();
}

void WriteDate() {
  // A month outside 1..12 (month 0 included) is no date: the field keeps its 13 columns.
  if (DateFields.month == 0 || DateFields.month > 12) {
    OutText(to_printer ? "BOGUS DATE   " : "BOGUS DATE!");
  } else {
    OutText(kMonthNames[DateFields.month]);
    Out(' ');
    WriteDecimal(DateFields.day, 2);
    Out(' ');
    WriteDecimal(DateFields.year, 4);
    Out(' ');
  }
  if (!to_printer) set_output_pos();
}

void WriteTime() {
  uint8_t hour = TimeFields.hour;
  // Taken before the hour is folded: 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
  bool pm = hour >= 12;
  if (hour == 0) hour = 12;
  if (hour > 12) hour = uint8_t(hour - 12);
  Out(' ');
  WriteDecimal(hour, 2);
  Out(':');
  uint8_t saved = decimal_zero_fill;
  // Without the fill, five past nine would print as 9: 5. The caller's setting is put back
  // afterwards.
  decimal_zero_fill = 1;
  WriteDecimal(TimeFields.minute, 2);
  decimal_zero_fill = saved;
  Out(' ');
  OutText(pm ? "PM" : "AM");
  if (!to_printer) set_output_pos();
}

uint8_t TranslateBoxChar(uint8_t c) {
  // The layout engine caches these results by the settings in its TableKey, so any further setting
  // read here must join that key.
  if (settings.box_chars_mode != 1 || c < 127) return c;
  int slot;  // 1-based slot of box_chars_user
  // Each group gathers the single, double and mixed forms of one shape: C9h, the double top-left
  // corner, gives slot 1, box_chars_user[0].
  switch (c) {
    case 0xDA:
    case 0xD5:
    case 0xC9:
    case 0xD6:
      slot = 1;
      break;
    case 0xBF:
    case 0xB8:
    case 0xBB:
    case 0xB7:
      slot = 2;
      break;
    case 0xC0:
    case 0xD4:
    case 0xC8:
    case 0xD3:
      slot = 3;
      break;
    case 0xD9:
    case 0xBE:
    case 0xBC:
    case 0xBD:
      slot = 4;
      break;
    case 0xC5:
    case 0xD8:
    case 0xCE:
    case 0xD7:
      slot = 5;
      break;
    case 0xB3:
    case 0xBA:
      slot = 6;
      break;
    case 0xC4:
    case 0xCD:
      slot = 7;
      break;
    case 0xC3:
    case 0xC6:
    case 0xCC:
    case 0xC7:
      slot = 8;
      break;
    case 0xB4:
    case 0xB5:
    case 0xB9:
    case 0xB6:
      slot = 9;
      break;
    case 0xC2:
    case 0xD1:
    case 0xCB:
    case 0xD2:
      slot = 10;
      break;
    case 0xC1:
    case 0xCF:
    case 0xCA:
    case 0xD0:
      slot = 11;
      break;
    default:
      slot = 12;
      break;
  }
  return settings.box_chars_user[slot - 1];
}

void WritePrinterString(const char* s) {
  for (; *s; ++s) PutGlyph(TranslateBoxChar(uint8_t(*s)));
}

void WriteHeader() {
  uint8_t saved_target = to_printer;
  to_printer = 1;

  WritePrinterString(kHeaderLine1);
  LineEnd();

  WritePrinterString("\xB3 Filename:     \xB3 ");
  // The name ends at its NUL; control bytes are left out and letters upper-cased.
  int written = 0;
  for (int i = 0; i < kNameExamined && current_name[i] != 0; ++i) {
    uint8_t c = uint8_t(current_name[i]);
    // A dropped byte is not counted in written, so the padding makes up for it and the right
    // border stays in line.
    if (c < 32) continue;
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    PutGlyph(c);
    ++written;
  }
  for (; written < kNameField; ++written) PutByte(' ');
  WritePrinterString("\xB3");
  LineEnd();

  WritePrinterString(kHeaderLine3);
  LineEnd();

  WritePrinterString("\xB3 Current date: \xB3 ");
  WriteDate();
  WriteTime();
  // Split in two so that the F of File is not read as another hex digit of the escape.
  WritePrinterString(
      "  \xB3"
      "File Date:\xB3 ");
  // Both dates print from the same fields, so the file's stamp is fetched only once the current
  // date is out.
  ReadFileStamp(input_handle);
  DecodeStampTime();
  WriteDate();
  WriteTime();
  WritePrinterString("\xB3");
  LineEnd();

  WritePrinterString(kHeaderLine5);
  LineEnd();
  LineEnd();

  to_printer = saved_target;
}
