// The printer channel: code strings, the start codes' order, what is never
// written, and how failed writes are reported.
#include "print/print_channel.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_host.h"
#include "print/layout.h"
#include "print/print_job.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

std::vector<std::string> writes;  // one entry per write that reached the device
bool fail_writes = false;
bool Capture(const uint8_t* bytes, uint32_t count) {
  writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
  return !fail_writes;
}
std::string All() {
  std::string s;
  for (const std::string& w : writes) s += w;
  return s;
}

void SetCode(uint8_t* field, std::vector<int> values) {
  std::memset(field, kCodeEnd, 11);
  for (size_t i = 0; i < values.size() && i < 11; ++i) field[i] = uint8_t(values[i]);
}

class Channel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/quil-channel-XXXXXX";
    dir_ = mkdtemp(tmpl);
    pc::dos_configure("/", {}, dir_);
  }
  static void TearDownTestSuite() {
    std::remove((dir_ + "/IN.TXT").c_str());
    rmdir(dir_.c_str());
  }
  void SetUp() override {
    settings = kDefaultSettings;
    settings.sound_off = 1;
    channel_writer = Capture;
    fail_writes = false;
    counting_only = 0;
    redirecting = 0;
    page_range_print = 0;
    print_now = 0;
    ResetJobState();
    EndTextBlock();
    writes.clear();
  }
  void TearDown() override { channel_writer = DosChannelWrite; }

  void PrintFile(const std::string& text) {
    std::ofstream(dir_ + "/IN.TXT", std::ios::binary) << text;
    std::strcpy(current_name, "IN.TXT");
    SendStartCodes();
    PrintCopy();
  }

  static std::string dir_;
};
std::string Channel::dir_;

TEST_F(Channel, CodeStringsEndAt255OrAfterNineValues) {
  uint8_t code[11];
  const std::pair<std::vector<int>, std::string> cases[] = {
      {{}, ""},
      {{27, 64}, "\x1b@"},
      {{0, 254}, std::string("\0\xFE", 2)},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "\x01\x02\x03\x04\x05\x06\x07\x08\x09"},
  };
  for (const auto& [values, sent] : cases) {
    SetCode(code, values);
    SendCode(code);
    FlushControl();
    EXPECT_EQ(All(), sent) << values.size();
    writes.clear();
  }
}

TEST_F(Channel, StartCodesGoOutInOrderInOneWrite) {
  SetCode(settings.printer_code_init, {'I'});
  SetCode(settings.printer_code_compress, {'C'});
  SetCode(settings.printer_code_pica, {'P'});
  SetCode(settings.printer_code_nlq, {'N'});
  SetCode(settings.printer_code_special, {'S', 's'});
  struct Case {
    uint8_t compress, pica, nlq, special;
    const char* sent;
  };
  const Case cases[] = {{0, 0, 0, 0, "I"},
                        {1, 1, 1, 1, "ICPNSs"},
                        {0, 1, 0, 1, "IPSs"},
                        {1, 0, 1, 0, "ICN"},
                        {0, 0, 1, 0, "IN"}};
  for (const Case& c : cases) {
    settings.use_compress = c.compress;
    settings.use_pica = c.pica;
    settings.use_nlq = c.nlq;
    settings.use_special = c.special;
    writes.clear();
    SendStartCodes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], c.sent);
  }
  // Nothing to send is no write at all (a pipe would start an empty job).
  SetCode(settings.printer_code_init, {});
  settings.use_compress = settings.use_pica = settings.use_nlq = settings.use_special = 0;
  writes.clear();
  SendStartCodes();
  EXPECT_TRUE(writes.empty());
}

TEST_F(Channel, PageEndMarksAreNeverWrittenButByte255Is) {
  // Mode 0, three lines a page: two page ends, no separator in the stream.
  settings.page_length = 3;
  settings.skip_lines = 0;
  settings.body_lines = 3;
  PrintFile("a\xFF\nb\nc\nd\n");
  EXPECT_EQ(All(), "\r\na\xFF\r\nb\r\nc\r\nd\r\n\r");
  EXPECT_EQ(page_number, 3);
}

TEST_F(Channel, TheCopyGoesOutInFewWrites) {
  // Start codes, header and top line ends in one write; the formatted text one
  // write per block; the final CR and the form feed one write each.
  settings.header_off = 0;
  settings.print_mode = 1;
  SetCode(settings.printer_code_init, {'I'});
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line\n";  // two blocks
  PrintFile(text);
  ASSERT_EQ(writes.size(), 6u);
  EXPECT_EQ(writes[0], "I");
  EXPECT_EQ(writes[1].size(), 4 * 2 + 402u);  // four line ends and the header
  EXPECT_EQ(writes[4], "\r");
  EXPECT_EQ(writes[5], "\f");
}

TEST_F(Channel, CountingWritesNothing) {
  counting_only = 1;
  settings.header_off = 0;
  SetCode(settings.printer_code_init, {'I'});
  PrintFile(std::string(5000, 'x') + "\n\f\n");
  EXPECT_TRUE(writes.empty());
}

TEST_F(Channel, FailedWrites) {
  // Formatted text that cannot be written: not ready, and the job stops.
  fail_writes = true;
  PrintFile("abc\n");
  EXPECT_EQ(printer_error, 7);
  EXPECT_EQ(text_write_failed, 1);

  // A failed control write alone is error 1 and does not stop the copy ...
  ResetJobState();
  writes.clear();
  fail_writes = true;
  PutByte('x');
  FlushControl();
  EXPECT_EQ(printer_error, 1);
  // ... and never hides an earlier "not ready".
  printer_error = 7;
  PutByte('x');
  FlushControl();
  EXPECT_EQ(printer_error, 7);
}

TEST_F(Channel, ControlBufferNeverOverflows) {
  // More control output than the buffer holds goes out in order, nothing lost.
  std::string expected;
  for (int i = 0; i < kControlBufferSize * 3; ++i) {
    PutByte(uint8_t('a' + i % 26));
    expected += char('a' + i % 26);
  }
  FlushControl();
  EXPECT_EQ(All(), expected);
}

}  // namespace
