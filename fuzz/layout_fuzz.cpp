// Any settings record and any text through one printed copy: no crash, no
// hang, the same stream for the same input and with the runs of characters
// turned off, and every visible ASCII character of the text reaches the
// printer in its order (layout only adds margins, numbers, headers and line
// ends, and drops blanks and blank lines). With the second bit of the sound
// setting, the text's bytes are also taken as code page 437 characters and
// printed as a UTF-8 file: the same stream, in UTF-8.
#include <stdlib.h>
#include <unistd.h>
#include <utime.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_host.h"
#include "platform/frontend.h"
#include "print/layout.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

std::string captured;
bool Capture(const uint8_t* bytes, uint32_t count) {
  captured.append(reinterpret_cast<const char*>(bytes), count);
  return true;
}

std::string dir;

std::string PrintOnce(const SettingsRecord& record) {
  settings = record;
  settings.sound_off = 1;
  settings.single_sheet = 0;  // a sheet prompt waits for a key
  channel_writer = Capture;
  counting_only = 0;
  redirecting = 0;
  page_range_print = 0;
  print_now = 0;
  ResetJobState();
  layout = LayoutState{};
  std::strcpy(current_name, "IN.TXT");
  captured.clear();
  SendStartCodes();
  PrintCopy();
  return captured;
}

// The input file, dated the same whatever its text, for the header's file date.
void WriteInput(const std::string& text) {
  const std::string path = dir + "/IN.TXT";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  const struct utimbuf stamp = {1700000000, 1700000000};
  utime(path.c_str(), &stamp);
}

// The text's bytes as code page 437 characters, printed once from those bytes
// and once as a UTF-8 file whose characters they are. Each character of n
// bytes in UTF-8 has n - 1 CRs (which print nothing) before its byte in the
// code page 437 file, so both files have the same input blocks. The text's
// first two bytes give a number of short lines put before the rest, which
// moves it across the end of the first block. The margins are brought within
// 160 columns, so that lines reach them; printer codes are kept to ASCII, the
// same bytes in both streams.
void CompareReadings(SettingsRecord record, std::string bytes) {
  record.left_margin %= 60;
  record.right_margin %= 160;
  record.compress_left_margin %= 60;
  record.compress_right_margin %= 160;
  if (bytes.size() >= 2) {
    const size_t lines = (uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8) % 1600;
    bytes.erase(0, 2);
    std::string pad;
    for (size_t i = 0; i < lines; ++i) pad += "x\n";
    bytes.insert(0, pad);
  }
  for (uint8_t* code :
       {record.printer_code_init, record.printer_code_formfeed, record.printer_code_special,
        record.printer_code_pica, record.printer_code_compress, record.printer_code_nlq,
        record.printer_code_end}) {
    for (int i = 0; i < 11; ++i)
      if (code[i] != 255) code[i] &= 0x7F;
  }
  // A first character beyond ASCII makes the file UTF-8 text.
  std::string utf8 = "\xC3\xA9", cp437 = "\r\x82";
  for (char ch : bytes) {
    const uint8_t b = uint8_t(ch);
    if (b < 0x80) {
      utf8 += ch;
      cp437 += ch;
      continue;
    }
    const size_t before = utf8.size();
    pc::append_utf8(&utf8, pc::kCp437ToUnicode[b]);
    cp437.append(utf8.size() - before - 1, '\r');
    cp437 += ch;
  }
  setenv("QUILCODEPAGE", "437", 1);
  WriteInput(cp437);
  const std::string want = pc::cp437_to_utf8(PrintOnce(record), false);
  unsetenv("QUILCODEPAGE");
  WriteInput(utf8);
  if (PrintOnce(record) != want) abort();
}

// The header prints the date and time: a fixed clock makes two prints of one
// input comparable even across a minute's turn.
void FixedNow(pc::DosDate* date, pc::DosTime* time) {
  if (date) *date = pc::DosDate{2026, 12, 31, 4};
  if (time) *time = pc::DosTime{12, 34, 56, 0};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pc::frontend::Hooks hooks = pc::frontend::hooks();
  hooks.now = FixedNow;
  pc::frontend::install(hooks);
  char tmpl[] = "/tmp/quil-fuzz-layout-XXXXXX";
  dir = mkdtemp(tmpl);
  atexit([] { std::filesystem::remove_all(dir); });
  pc::dos_configure("/", {}, dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SettingsRecord record = kDefaultSettings;
  const size_t head = size < sizeof record ? size : sizeof record;
  std::memcpy(&record, data, head);
  std::string text(reinterpret_cast<const char*>(data + head), size - head);
  if (text.size() > 20000) text.resize(20000);
  if ((record.sound_off & 2) != 0) CompareReadings(record, text);
  // The sound setting plays no part in a print (it is turned off): when set,
  // a valid UTF-8 sample of 64 KiB goes first, so the file is read as UTF-8
  // and the bytes after it are taken as UTF-8 whatever they are.
  if ((record.sound_off & 1) != 0) {
    static const std::string sample = [] {
      std::string s;
      while (s.size() < 64 * 1024) s += "caf\xC3\xA9 ok\n";
      return s;
    }();
    text.insert(0, sample);
  }
  WriteInput(text);

  const std::string first = PrintOnce(record);
  if (PrintOnce(record) != first) abort();
  // Without the runs, character by character: the same stream.
  layout_runs = false;
  const std::string one_by_one = PrintOnce(record);
  layout_runs = true;
  if (one_by_one != first) abort();

  size_t at = 0;
  for (unsigned char c : text) {
    if (c < 0x21 || c > 0x7E) continue;
    at = first.find(char(c), at);
    if (at == std::string::npos) abort();
    ++at;
  }
  return 0;
}
