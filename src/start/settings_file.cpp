// The settings file: its path from QUILDATA, loading it over the defaults, and
// writing the whole record back at exit.
#include "start/settings_file.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/video.h"
#include "screen/input.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "start/main_loop.h"

namespace {

constexpr uint32_t kEnvCopySize = 25600;  // bytes of the environment block searched
constexpr int kMaxDirChars = 65;
constexpr char kVarName[] = "QUILDATA";
constexpr uint32_t kVarLength = 8;

char env_copy[kEnvCopySize];

const char* settings_file_name() {
  return video_segment == pc::kSegmentMono ? "quil6.mon" : "quil6.dat";
}

// The printer device and sort label words are written as the program's own
// references for the port and sort mode in force.
void set_record_refs() {
  settings.printer_device_ref = settings.printer_port == 1 ? 0xE1F0 : 0xE1F5;
  static constexpr uint16_t kSortRefs[3] = {0xE6D7, 0xE6E5, 0xE6F7};
  settings.sort_label_ref = kSortRefs[settings.sort_mode <= 2 ? settings.sort_mode : 0];
}

}  // namespace

void build_settings_path() {
  uint32_t length = 0;
  const char* block = pc::dos_environment_block(&length);
  if (!block) length = 0;
  if (length > kEnvCopySize) length = kEnvCopySize;
  if (length) std::memcpy(env_copy, block, length);

  // The first QUILDATA anywhere in the block, also inside another name or value.
  int value_at = -1;
  for (uint32_t i = 0; i + kVarLength <= length; ++i) {
    if (std::memcmp(env_copy + i, kVarName, kVarLength) == 0) {
      // The byte after the name is taken as the '='; a name that ends its string
      // there has no value (rather than running into the next variable).
      if (i + kVarLength < length && env_copy[i + kVarLength] != '\0') {
        value_at = int(i + kVarLength + 1);
      }
      break;
    }
  }

  int n = 0;
  if (value_at >= 0) {
    for (uint32_t i = uint32_t(value_at); i < length && n < kMaxDirChars; ++i) {
      const char c = env_copy[i];
      if (c == '\0' || c == '\r' || c == '\n') break;
      settings_path[n++] = c;
    }
  }
  if (n > 0) {
    const char last = settings_path[n - 1];
    if (uint8_t(last) < 0x20) {
      settings_path[n - 1] = '\\';
    } else if (last != '\\' && last != '/') {
      settings_path[n++] = '\\';
    }
  }
  std::strcpy(settings_path + n, settings_file_name());
}

void load_settings() {
  uint16_t handle = 0;
  if (!pc::int21_open(settings_path, 0, &handle)) {
    beep(kToneError);
    return;
  }
  // A short file replaces only the bytes it holds; the rest keep their defaults.
  uint8_t bytes[sizeof(SettingsRecord)];
  uint32_t done = 0;
  if (pc::int21_read(handle, bytes, sizeof bytes, &done) && done > 0) {
    if (done > sizeof bytes) done = sizeof bytes;
    std::memcpy(&settings, bytes, done);
  }
  pc::int21_close(handle);
}

void save_settings() {
  uint16_t handle = 0;
  if (!pc::int21_create(settings_path, 0, &handle)) {
    beep(kToneError);
    settings_save_failed = 1;
    return;
  }
  set_record_refs();
  uint64_t pos = 0;
  uint32_t done = 0;
  pc::int21_seek(handle, 0, 0, &pos);
  const bool written = pc::int21_write(handle, &settings, sizeof settings, &done);
  const bool closed = pc::int21_close(handle);
  // A full disk leaves a short file: say so instead of losing the settings silently.
  if (!written || done != sizeof settings || !closed) {
    beep(kToneError);
    settings_save_failed = 1;
  }
}

void show_settings_path_message() {
  const int8_t row = cur_row;
  const uint8_t col = cur_col;
  const uint8_t attr = cur_attr;
  flush_keys();
  set_window(7, 7, 18, 73);
  cur_attr = settings.color_highlight;
  open_window();
  draw_frame();
  win_left = 9;
  go_to(8, 9);
  write_text(
      "Your SET QUILDATA=  statement is not set up correctly!\r"
      "Please read Q6DOC file or the READ.ME file included,\r"
      "for easy instructions.\r"
      "Else your disk may be write-protected!\r"
      "\r"
      "Quillmate could not find the following path.\r"
      "\r\r\r"
      "Press a key.");
  go_to(14, 9);
  for (const char* p = settings_path; *p; ++p) put_char(uint8_t(*p));
  wait_key_or_click();
  close_window();
  cur_row = row;
  cur_col = col;
  cur_attr = attr;
  set_output_pos();
  set_cursor();
}
