// The page header, dates, times, decimal fields and printed box characters,
// byte for byte.
#include "print/header.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/video.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "screen/screen_writer.h"
#include "state/date_time.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

// Output under test travels from the put functions into the control buffer, and FlushControl hands
// it to channel_writer, which SetUp points at Capture; Capture appends it here, where Flushed
// picks it up. The screen test bypasses this path and reads video memory instead. The date, time,
// file name and settings are globals, so a test sets them first and then calls the writer.
std::string captured;
bool Capture(const uint8_t* bytes, uint32_t count) {
  captured.append(reinterpret_cast<const char*>(bytes), count);
  return true;
}

// What the put functions left in the control buffer.
std::string Flushed() {
  // Clearing before the flush drops bytes that reached Capture earlier, so the result holds just
  // what this flush delivers. A test must therefore write its whole text before one call.
  captured.clear();
  FlushControl();
  return captured;
}

std::string Rep(const char* s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

class Header : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/quil-header-XXXXXX";
    // mkdtemp fills in the X's in place, which is why the template is a writable array and not a
    // pointer to a literal.
    dir_ = mkdtemp(tmpl);
    // With dir_ as the DOS side's directory, OpenStamped can open the bare name STAMPED.TXT.
    pc::dos_configure("/", {}, dir_);
  }
  static void TearDownTestSuite() {
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove((dir_ + "/STAMPED.TXT").c_str());
    rmdir(dir_.c_str());
  }
  void SetUp() override {
    // Tests change box_chars_mode, box_chars_user and color_normal; restoring the defaults here
    // keeps them independent of their order.
    settings = kDefaultSettings;
    channel_writer = Capture;
    counting_only = 0;
    to_printer = 1;
    // Empties what an earlier test left in the control buffer. It must follow the channel_writer
    // assignment, or those bytes would go to the previous writer.
    Flushed();
  }
  void TearDown() override {
    channel_writer = DosChannelWrite;
    to_printer = 0;
    CloseInputFile();
  }

  // Opens a file stamped with the given local time as the job's input file.
  void OpenStamped(int year, int month, int day, int hour, int minute) {
    const std::string path = dir_ + "/STAMPED.TXT";
    std::ofstream(path) << "x";
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so January 1980 becomes 80 and 0.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving applies on that date, so the
    // stamp reads back as the same local hour in summer and winter.
    tm.tm_isdst = -1;
    utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    // A failing ASSERT leaves only this helper; the calling test still runs on.
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    ASSERT_TRUE(pc::int21_open("STAMPED.TXT", 0, &input_handle));
    input_open = 1;
  }

  static std::string dir_;
};
std::string Header::dir_;

// Fills the global date and time records directly, so the printed "current" date is fixed and does
// not depend on the clock.
void SetNow(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
  DateFields = {year, month, day, 0};
  TimeFields = {hour, minute, 0, 0};
}

TEST_F(Header, SixLinesWithIbmBoxCharacters) {
  std::strcpy(current_name, "notes.txt");
  SetNow(1992, 1, 5, 13, 5);
  OpenStamped(1980, 1, 1, 0, 0);
  WriteHeader();
  // Five lines of 78 columns plus CR LF, 80 bytes apiece, then an empty line: 402 bytes. The
  // literal is split before "File Date" because F is a hex digit and would be read as part of the
  // \xB3 escape.
  const std::string expected = "\xDA" + Rep("\xC4", 15) + "\xC2" + Rep("\xC4", 60) + "\xBF\r\n" +
                               "\xB3 Filename:     \xB3 NOTES.TXT" + std::string(50, ' ') +
                               "\xB3\r\n" + "\xC3" + Rep("\xC4", 15) + "\xC5" + Rep("\xC4", 25) +
                               "\xC2" + Rep("\xC4", 10) + "\xC2" + Rep("\xC4", 23) + "\xB4\r\n" +
                               "\xB3 Current date: \xB3 Jan.  5 1992   1:05 PM  \xB3"
                               "File Date:\xB3 Jan.  1 1980  12:00 AM\xB3\r\n" +
                               "\xC0" + Rep("\xC4", 15) + "\xC1" + Rep("\xC4", 25) + "\xC1" +
                               Rep("\xC4", 10) + "\xC1" + Rep("\xC4", 23) + "\xD9\r\n" + "\r\n";
  const std::string out = Flushed();
  EXPECT_EQ(out, expected);
  // Every boxed line is 78 columns; the vertical lines of line 4 stand under the tees.
  size_t line4 = 3 * 80;
  // Offset 240 skips three 80-byte lines. The columns follow from the widths: 0, then 0+15+1 = 16,
  // 16+25+1 = 42, 42+10+1 = 53 and 53+23+1 = 77.
  for (size_t col : {0u, 16u, 42u, 53u, 77u}) EXPECT_EQ(uint8_t(out[line4 + col]), 0xB3) << col;
}

TEST_F(Header, UserBoxCharactersFrameTheHeaderButNotTheName) {
  settings.box_chars_mode = 1;  // default replacements "+++++|-++++#"
  // The literal is split because b is a hex digit. Byte 0x84 must come out unchanged while the
  // ASCII letters around it are upper-cased.
  std::strcpy(current_name,
              "c:\\doc\\a\x84"
              "b.txt");
  SetNow(2026, 12, 31, 23, 59);
  OpenStamped(2026, 3, 7, 13, 37);
  WriteHeader();
  const std::string out = Flushed();
  EXPECT_EQ(out.substr(0, 80), "+" + std::string(15, '-') + "+" + std::string(60, '-') + "+\r\n");
  EXPECT_EQ(out.substr(80, 80),
            "| Filename:     | C:\\DOC\\A\x84"
            "B.TXT" +
                std::string(45, ' ') + "|\r\n");
  EXPECT_EQ(out.substr(240, 80),
            "| Current date: | Dec. 31 2026  11:59 PM  |File Date:| Mar.  7 2026   1:37 PM|\r\n");
  EXPECT_EQ(out.substr(320, 80), "+" + std::string(15, '-') + "+" + std::string(25, '-') + "+" +
                                     std::string(10, '-') + "+" + std::string(23, '-') + "+\r\n");
}

TEST_F(Header, NameField) {
  SetNow(2026, 1, 1, 0, 0);
  OpenStamped(2026, 1, 1, 0, 0);
  const std::string long_name(60, 'n');
  const std::pair<std::string, std::string> cases[] = {
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT" + std::string(47, ' ')},  // 12 characters, 47 blanks
      {"a\x01"
       "b",
       "AB" + std::string(57, ' ')},                            // control bytes left out
      {long_name, std::string(55, 'N') + std::string(4, ' ')},  // 55 bytes looked at
  };
  for (const auto& [name, field] : cases) {
    std::memset(current_name, 'Z', sizeof current_name);  // what a NUL ends is not printed
    // The extra byte copies the terminating NUL, which separates the name from the Z filling
    // behind it.
    std::memcpy(current_name, name.c_str(), name.size() + 1);
    WriteHeader();
    // Bytes 80 to 159 are the second line. Its name field is 59 columns wide, so a 12-character
    // name is followed by 47 blanks.
    EXPECT_EQ(Flushed().substr(80, 80), "\xB3 Filename:     \xB3 " + field + "\xB3\r\n") << name;
  }
}

TEST_F(Header, DatesAndTimes) {
  struct Case {
    uint16_t year;
    uint8_t month, day, hour, minute;
    const char* printed;
  };
  // Hour 0 prints as 12 AM, 12 as 12 PM and 23 as 11 PM. An invalid month replaces the whole date,
  // yet padding keeps the time in its column. 2107 is the last year a DOS file date can hold, 1980
  // + 127.
  const Case cases[] = {
      {1980, 1, 1, 0, 0, "Jan.  1 1980  12:00 AM"},
      {1992, 5, 25, 12, 5, "May  25 1992  12:05 PM"},
      {2001, 6, 9, 11, 59, "June  9 2001  11:59 AM"},
      {2107, 12, 31, 23, 0, "Dec. 31 2107  11:00 PM"},
      {1999, 9, 10, 1, 7, "Sep. 10 1999   1:07 AM"},
      {1999, 13, 10, 13, 37, "BOGUS DATE     1:37 PM"},
      {1999, 0, 10, 9, 30, "BOGUS DATE     9:30 AM"},  // month 0 is no date either
  };
  for (const Case& c : cases) {
    SetNow(c.year, c.month, c.day, c.hour, c.minute);
    WriteDate();
    WriteTime();
    EXPECT_EQ(Flushed(), c.printed) << c.year << "-" << int(c.month);
  }
}

TEST_F(Header, ScreenFormsOfTheDate) {
  to_printer = 0;
  settings.color_normal = 0x07;
  cur_attr = 0x07;
  // A text cell is two bytes, character then attribute, so the index is doubled: row 1, column 41
  // is byte (80 + 41) * 2 = 242.
  auto row = [](int r, int c0, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(pc::video_ram[(r * 80 + c0 + i) * 2]);
    return s;
  };
  SetNow(1992, 1, 25, 10, 7);
  go_to(1, 41);
  WriteDate();
  WriteTime();
  EXPECT_EQ(row(1, 41, 22), "Jan. 25 1992  10:07 AM");
  SetNow(1992, 14, 25, 0, 30);
  go_to(2, 41);
  WriteDate();
  WriteTime();
  // Unlike the printed form, the screen's bogus date is not padded to the normal width, so the
  // text is 20 columns instead of 22.
  EXPECT_EQ(row(2, 41, 20), "BOGUS DATE! 12:30 AM");
}

TEST_F(Header, DecimalFields) {
  struct Case {
    uint16_t value;
    uint8_t digits, zero_fill;
    const char* printed;
  };
  // Without zero fill a value of 0 leaves the field entirely blank, even at one digit; with it, 0
  // in two digits gives "00".
  const Case cases[] = {{12, 5, 0, "   12"}, {0, 5, 0, "     "},   {65535, 5, 0, "65535"},
                        {5, 2, 1, "05"},     {1992, 4, 0, "1992"}, {7, 1, 0, "7"},
                        {0, 1, 0, " "},      {0, 2, 1, "00"}};
  for (const Case& c : cases) {
    decimal_zero_fill = c.zero_fill;
    WriteDecimal(c.value, c.digits);
    EXPECT_EQ(Flushed(), c.printed) << c.value;
  }
  // SetUp does not reset this global, so leaving it set would put leading zeros into numbers
  // printed by later tests.
  decimal_zero_fill = 0;
}

TEST_F(Header, TranslateBoxChar) {
  // Slot k of the user's characters gets the k-th letter, so each mapping shows.
  std::memcpy(settings.box_chars_user, "ABCDEFGHIJKL", 12);
  // Single, double and mixed line forms of one shape share a slot: \xDA, \xD5, \xC9 and \xD6 all
  // give the first character. The twelfth slot takes the codes that are not line pieces.
  const std::pair<std::string, char> slots[] = {
      {"\xDA\xD5\xC9\xD6", 'A'}, {"\xBF\xB8\xBB\xB7", 'B'}, {"\xC0\xD4\xC8\xD3", 'C'},
      {"\xD9\xBE\xBC\xBD", 'D'}, {"\xC5\xD8\xCE\xD7", 'E'}, {"\xB3\xBA", 'F'},
      {"\xC4\xCD", 'G'},         {"\xC3\xC6\xCC\xC7", 'H'}, {"\xB4\xB5\xB9\xB6", 'I'},
      {"\xC2\xD1\xCB\xD2", 'J'}, {"\xC1\xCF\xCA\xD0", 'K'}, {"\x7F\x80\xB0\xDB\xFF", 'L'},
  };
  settings.box_chars_mode = 0;
  for (int c = 0; c < 256; ++c) EXPECT_EQ(TranslateBoxChar(uint8_t(c)), c);
  settings.box_chars_mode = 1;
  // Stops at 126 because 127 already belongs to the twelfth slot.
  for (int c = 0; c < 127; ++c) EXPECT_EQ(TranslateBoxChar(uint8_t(c)), c);
  for (const auto& [codes, to] : slots) {
    // Plain char may be signed, so codes above 0x7F are cast to uint8_t before they are passed on
    // or shown as numbers.
    for (char c : codes) EXPECT_EQ(TranslateBoxChar(uint8_t(c)), uint8_t(to)) << int(uint8_t(c));
  }
}

}  // namespace
