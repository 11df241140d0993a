// Any settings record and any text through one printed copy: no crash, no
// hang, the same stream for the same input and with the runs of characters
// turned off, and every visible ASCII character of the text reaches the
// printer in its order (layout only adds margins, numbers, headers and line
// ends, and drops blanks and blank lines).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_list.h"
#include "platform/dos_host.h"
#include "platform/frontend.h"
#include "print/layout.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "state/program_state.h"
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
  std::ofstream(dir + "/IN.TXT", std::ios::binary | std::ios::trunc) << text;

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
