// The printer table's entries and how installing one fills the code strings,
// and the code lists of the editor screen.
#include "settings/printer_codes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/keyboard_buffer.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/screen_writer.h"
#include "state/settings_record.h"

namespace {

// A front end for one module: keys pushed beforehand, a clock that moves on
// every reading, notes counted. Running out of keys is a test fault; Esc then
// ends whatever waits.
struct FakeFrontEnd {
  static inline int notes = 0;
  // Hundredths of a second since the program's first clock reading. Install() resets the notes but
  // not this, so time runs on from one case to the next.
  static inline uint32_t ticks = 0;
  // Called by the front end's first two hooks. The failure is non-fatal and the pushed Esc gives
  // the waiting editor a key, so a case that types too little fails instead of hanging.
  static void OutOfKeys() {
    if (pc::keyboard::pending() == 0) {
      ADD_FAILURE() << "the editor waited for more keys than the test typed";
      pc::keyboard::push(pc::kKeyEsc);
    }
  }
  // The hooks are matched by position, so their order must follow the struct that install() takes.
  // They capture nothing, which is why the counters are static members.
  static void Install() {
    notes = 0;
    pc::frontend::install({
        [] { OutOfKeys(); },
        [] { OutOfKeys(); },
        [] {},
        [](uint16_t) {},
        [](pc::DosDate* d, pc::DosTime* t) {
          if (d) *d = {2026, 1, 1, 4};
          if (t) {
            // Time moves only by being read: after 6150 readings it is 12:01:01.50. A loop that
            // waits for the clock therefore ends without real waiting; the hour stays 12.
            ++ticks;
            *t = {12, uint8_t(ticks / 6000 % 60), uint8_t(ticks / 100 % 60), uint8_t(ticks % 100)};
          }
        },
        [](bool on, uint16_t) { notes += on ? 1 : 0; },
        [](uint8_t) { std::abort(); },
    });
  }
};

void Type(const std::string& keys) {
  for (char c : keys) pc::keyboard::push(c == '\x1b' ? pc::kKeyEsc : pc::key_of_char(c));
}

// A code string as decimal values up to its 255 ("" when it is off).
std::string Values(const uint8_t* code) {
  // Stops at the first 255 or after 11 bytes, so a field with no end mark is not read past its
  // end. Bytes behind the 255 do not show in the result.
  std::string s;
  for (int i = 0; i < 11 && code[i] != kCodeEnd; ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(code[i]);
  }
  return s;
}

// Sets the whole field to 255 first, so the end mark follows the last value by itself. The index
// is not checked: values must hold at most 11 numbers, each 0 to 255.
void Fill(uint8_t* field, const std::string& values) {
  std::memset(field, kCodeEnd, 11);
  std::istringstream in(values);
  int v, i = 0;
  while (in >> v) field[i++] = uint8_t(v);
}

class PrinterTableTest : public ::testing::Test {
 protected:
  void SetUp() override { settings = kDefaultSettings; }
};

// {key, init, pica, NLQ, compress, end code afterwards}
struct Entry {
  // Used only to label a failure. The printer is chosen by the entry's position: 'A' is the tenth
  // entry, so index 9.
  char key;
  const char *init, *pica, *nlq, *compress, *end;
};
// Must keep the printer table's order, since the index here is the number given to InstallPrinter.
// The end code is 27 64 for just those entries whose init code begins with 27 64.
const Entry kEntries[] = {
    {'1', "", "", "", "", ""},
    {'2', "27 64 27 7", "18 27 73 0", "27 73 2", "27 15", "27 64"},
    {'3', "27 64 27 116 1", "27 18 27 80", "27 120 1", "27 15", "27 64"},
    {'4', "27 64 27 116 1", "18", "27 71", "15", "27 64"},
    {'5', "27 64 27 116 1", "27 80", "27 120 1", "27 15", "27 64"},
    {'6', "27 64 27 116 1", "27 80", "27 120 1", "27 15", "27 64"},
    {'7', "27 55", "18 27 72", "27 71", "15", ""},
    {'8', "27 55", "18 27 73 0", "27 73 2", "15", ""},
    {'9', "28 64 27 54", "18 27 80", "27 120 1", "15", ""},
    {'A', "28 64", "18 27 80", "27 120 1", "15", ""},
    {'B', "24", "30 27 48", "27 49", "29", ""},
    {'C', "27 64 27 55", "27 80", "27 110", "27 15", "27 64"},
    {'D', "27 109 2", "18 27 120 0", "27 120 1", "27 15", ""},
    {'E', "27 64 26 50", "18 27 120 0", "27 120 1", "15", "27 64"},
    {'F', "", "27 19", "27 18", "27 20", ""},
    {'G', "", "27 18", "27 73 2", "27 15", ""},
    {'H', "", "27 93", "27 42 50", "27 42 48 27 91", ""},
    {'I', "27 64 27 55", "27 120 0 18", "27 120 1", "15", "27 64"},
};

TEST_F(PrinterTableTest, EveryEntryInstallsItsFourCodesAndTheEndCode) {
  // A printer added to the table without an entry here stops the build, and the loop below cannot
  // run past kEntries.
  static_assert(sizeof kEntries / sizeof kEntries[0] == kPrinterCount);
  for (int n = 0; n < kPrinterCount; ++n) {
    const Entry& e = kEntries[n];
    SCOPED_TRACE(std::string("printer ") + e.key);
    // A previous printer's longer codes must not show through.
    Fill(settings.printer_code_init, "1 2 3 4 5 6 7 8 9");
    // Starts as a code that is on, so a printer without an end code passes only if installing it
    // writes the 255.
    Fill(settings.printer_code_end, "9 9 9 9");
    InstallPrinter(n);
    EXPECT_EQ(Values(settings.printer_code_init), e.init);
    EXPECT_EQ(Values(settings.printer_code_pica), e.pica);
    EXPECT_EQ(Values(settings.printer_code_nlq), e.nlq);
    EXPECT_EQ(Values(settings.printer_code_compress), e.compress);
    EXPECT_EQ(Values(settings.printer_code_end), e.end);
  }
}

TEST_F(PrinterTableTest, CopiesThroughThe255AndLeavesTheRestOfEachField) {
  Fill(settings.printer_code_pica, "1 2 3 4 5 6");
  Fill(settings.printer_code_formfeed, "12 13");
  Fill(settings.printer_code_special, "27 33 4");
  InstallPrinter(6);  // IBM Graphic printer: pica 18 27 72
  // The four bytes 18 27 72 255 replace 1 2 3 4; the old 5 and 6 stay behind the end mark.
  const uint8_t pica[11] = {18, 27, 72, 255, 5, 6, 255, 255, 255, 255, 255};
  // Compares raw bytes because Values() stops at the 255 and would miss the leftover 5 6.
  EXPECT_EQ(0, std::memcmp(settings.printer_code_pica, pica, 11));
  EXPECT_EQ(Values(settings.printer_code_formfeed), "12 13");
  EXPECT_EQ(Values(settings.printer_code_special), "27 33 4");
}

TEST_F(PrinterTableTest, GenericSwitchesOffAllButFormFeedAndSpecial) {
  // Entry 1 has all five codes, so each check below sees a code that was on being switched off.
  InstallPrinter(1);
  Fill(settings.printer_code_special, "7");
  InstallPrinter(0);
  for (const uint8_t* f :
       {settings.printer_code_init, settings.printer_code_pica, settings.printer_code_nlq,
        settings.printer_code_compress, settings.printer_code_end}) {
    EXPECT_EQ(f[0], kCodeEnd);
  }
  EXPECT_EQ(Values(settings.printer_code_formfeed), "12");
  EXPECT_EQ(Values(settings.printer_code_special), "7");
}

TEST_F(PrinterTableTest, ReservedSlotIsNeverTouched) {
  Fill(settings.reserved_code_slot, "1 2 3");
  for (int n = 0; n < kPrinterCount; ++n) InstallPrinter(n);
  EXPECT_EQ(Values(settings.reserved_code_slot), "1 2 3");
}

// The editor screen's list: four columns a value from column 49, at most seven shown.
TEST(CodeLists, ShowUpToSevenValuesAndAnEmptyRowForAnOffCode) {
  settings = kDefaultSettings;
  // Marks characters and attributes alike, so a cell that was never written still reads 'x'.
  std::memset(pc::video_ram, 'x', sizeof pc::video_ram);
  Fill(settings.printer_code_init, "27 64 1 2 3 4 5 6 7");  // nine values
  Fill(settings.printer_code_formfeed, "12");
  Fill(settings.printer_code_special, "255");
  // 0 is an ordinary value and is shown; the 255 ends the list, so the 9 must not appear.
  Fill(settings.printer_code_pica, "0 255 9");
  ShowCodeLists();
  // Each cell is two bytes with the character first, hence the even offsets. Columns 49 to 78 are
  // 30 cells: seven values of four columns and two blanks.
  auto row = [](int r) {
    std::string s;
    for (int c = 49; c <= 78; ++c) s += char(pc::video_ram[(r * 80 + c) * 2]);
    return s;
  };
  EXPECT_EQ(row(10), " 27  64   1   2   3   4   5   ");
  EXPECT_EQ(row(11), " 12                           ");
  EXPECT_EQ(row(12), std::string(30, ' '));
  EXPECT_EQ(row(13), "  0                           ");
  EXPECT_EQ(pc::video_ram[(10 * 80 + 48) * 2], 'x');  // the label side is not touched
  EXPECT_EQ(pc::video_ram[(10 * 80 + 79) * 2], 'x');  // nor the frame column
}

}  // namespace

namespace {

// {old code, keys typed at the prompts, the 11 bytes afterwards, error tones}
struct EditCase {
  const char* what;
  // Must hold 11 bytes, as the test copies that many.
  std::vector<uint8_t> old_code;
  std::string keys;
  std::vector<uint8_t> after;
  int tones;
};

// googletest finds this by its name and prints the case's name instead of its contents.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class EditPrinterCodeTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditPrinterCodeTest, StoresWhatWasTyped) {
  const EditCase& c = GetParam();
  settings = kDefaultSettings;
  // Sound has to be on, or the error tones would not reach the note counter.
  settings.sound_off = 0;
  FakeFrontEnd::Install();
  std::memcpy(settings.printer_code_init, c.old_code.data(), 11);
  Type(c.keys);
  pc::keyboard::push(pc::key_of_char('x'));  // must still be waiting afterwards
  EditPrinterCode(settings.printer_code_init);
  EXPECT_EQ(std::vector<uint8_t>(settings.printer_code_init, settings.printer_code_init + 11),
            c.after);
  EXPECT_EQ(pc::keyboard::pending(), 1u) << "keys left over or taken beyond the edit";
  EXPECT_EQ(FakeFrontEnd::notes, 2 * c.tones);  // a tone is two notes
  // Removes the waiting 'x' so that the next case starts with no keys.
  pc::bios_flush_keys();
}

// The 7s behind the end mark reveal whether an edit touches bytes it should leave.
const std::vector<uint8_t> kOld = {27, 64, 255, 7, 7, 255, 255, 255, 255, 255, 255};
const std::vector<uint8_t> kLong = {1, 2, 3, 4, 5, 6, 255, 255, 255, 255, 255};

// A typed value overwrites one byte, and an empty Enter after it writes the 255: "27, 64, Enter"
// over 1 2 3 4 5 6 gives 27 64 255 4 5 6. Esc writes no end mark, so 12 over 27 64 leaves the code
// 12 64. A refused value sounds one tone and ends the edit, with a 255 only if a value was stored
// before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditPrinterCodeTest,
    ::testing::Values(
        EditCase{"enter_first_keeps", kOld, "\r", kOld, 0},
        EditCase{"esc_first_keeps", kOld, "\x1b", kOld, 0},
        EditCase{
            "two_values", kLong, "27\r64\r\r", {27, 64, 255, 4, 5, 6, 255, 255, 255, 255, 255}, 0},
        EditCase{"nine_values_stop_by_themselves",
                 kOld,
                 "11\r12\r13\r14\r15\r16\r17\r18\r19\r",
                 {11, 12, 13, 14, 15, 16, 17, 18, 19, 255, 255},
                 0},
        EditCase{"255_first_switches_off",
                 kOld,
                 "255\r\r",
                 {255, 255, 255, 7, 7, 255, 255, 255, 255, 255, 255},
                 0},
        EditCase{"esc_keeps_typed_without_end",
                 kOld,
                 "12\r\x1b",
                 {12, 64, 255, 7, 7, 255, 255, 255, 255, 255, 255},
                 0},
        EditCase{"above_255_ends_after_stored",
                 kLong,
                 "27\r256\r",
                 {27, 255, 3, 4, 5, 6, 255, 255, 255, 255, 255},
                 1},
        EditCase{"not_a_number_ends",
                 kLong,
                 "27\r1a\r",
                 {27, 255, 3, 4, 5, 6, 255, 255, 255, 255, 255},
                 1},
        EditCase{"bad_first_value_keeps", kOld, "x\r", kOld, 1},
        EditCase{"fourth_digit_ignored",
                 kLong,
                 "1234\r\r",
                 {123, 255, 3, 4, 5, 6, 255, 255, 255, 255, 255},
                 0}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.what); });

}  // namespace
