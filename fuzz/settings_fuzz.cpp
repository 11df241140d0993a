// Any settings file of 0 to 400 bytes, loaded as at start-up, then the list
// sorted and drawn and the frame painted with whatever fields it holds (page
// length 0, margins 65535, sort mode 200, any colours): nothing may crash,
// hang or write outside the screen.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/directory.h"
#include "files/file_list.h"
#include "files/file_screen.h"
#include "platform/dos_host.h"
#include "platform/video.h"
#include "screen/screen_writer.h"
#include "start/settings_file.h"
#include "state/settings_record.h"

namespace {
std::string dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/quil-fuzz-settings-XXXXXX";
  dir = mkdtemp(tmpl);
  atexit([] { std::filesystem::remove_all(dir); });
  for (const char* name : {"README", "A.TXT", "B.C", "LONGNAME.DOC", "Z.BAT"})
    std::ofstream(dir + "/" + name) << "text\n";
  mkdir((dir + "/SUB").c_str(), 0755);
  pc::dos_configure("/", {}, dir);
  setenv("QUILDATA", "", 1);  // the settings file in the current directory
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 400) return 0;
  std::ofstream(dir + "/quil6.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  settings = kDefaultSettings;
  init_video();
  build_settings_path();
  load_settings();
  settings.sound_off = 1;
  InitSortLabel();
  sort_label_quiet = 1;  // its notice pauses
  ScanDirectory();
  SortEntries(first_file, pass_count);
  ShowPageFromTop();
  RedrawStatus();
  DrawPathLine();
  return 0;
}
