// The settings file: its path from QUILDATA (else the user's settings
// directory), loading it over the defaults, and writing the whole record back
// at exit so that the file always holds a whole record, old or new. The file
// is found on the host, whatever drive is current when it is read or written.
#include "start/settings_file.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/user_files.h"
#include "platform/video.h"
#include "screen/input.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "screen/wrapped_text.h"
#include "start/main_loop.h"

namespace {

constexpr uint32_t kEnvCopySize = 25600;  // bytes of the environment block searched
constexpr char kVarName[] = "QUILDATA";
constexpr uint32_t kVarLength = 8;
constexpr int kNameRoom = 1 + 9 + 1;  // a separator, "quil6.dat" and the NUL
// The longest directory the path holds: a longer QUILDATA names no host path.
constexpr int kMaxDirChars = int(kSettingsPathSize) - kNameRoom;

char env_copy[kEnvCopySize];
bool in_user_dir = false;  // QUILDATA unset: the user's settings directory
bool too_long = false;     // QUILDATA longer than any host path
// The host path of settings_path; empty when it names none (an unmapped drive).
char settings_file[kSettingsPathSize];
// Why the save failed, for the exit's message; empty when its path was not found.
char save_failure[80];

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
  in_user_dir = false;
  too_long = false;
  if (value_at < 0 && pc::user_config_dir(settings_path, kSettingsPathSize - kNameRoom + 1)) {
    in_user_dir = true;
    n = int(std::strlen(settings_path));
  } else if (value_at >= 0) {
    uint32_t i = uint32_t(value_at);
    for (; i < length && n < kMaxDirChars; ++i) {
      const char c = env_copy[i];
      if (c == '\0' || c == '\r' || c == '\n') break;
      settings_path[n++] = c;
    }
    too_long = n == kMaxDirChars && i < length && env_copy[i] != '\0' && env_copy[i] != '\r' &&
               env_copy[i] != '\n';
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
  // The user's directory is a host path already. Messages name the file as the
  // host knows it.
  if (in_user_dir) {
    std::strcpy(settings_file, settings_path);
  } else if (!pc::user_file_path(settings_path, settings_file, sizeof settings_file)) {
    settings_file[0] = '\0';
  }
  if (settings_file[0] != '\0') {
    pc::display_host_path(settings_file, settings_host_path, sizeof settings_host_path);
  } else {
    std::strcpy(settings_host_path, settings_path);
  }
}

void load_settings() {
  uint8_t bytes[sizeof(SettingsRecord)];
  uint32_t done = 0;
  const bool named = !too_long && settings_file[0] != '\0';
  bool read = named && pc::read_user_file(settings_file, bytes, sizeof bytes, &done);
  // Until the first save in the user's directory, the settings an earlier
  // version kept in the start directory.
  if (!read && named && in_user_dir &&
      (pc::dos_error() == pc::kDosFileNotFound || pc::dos_error() == pc::kDosPathNotFound)) {
    char old[kSettingsPathSize];
    read = pc::user_file_path(settings_file_name(), old, sizeof old) &&
           pc::read_user_file(old, bytes, sizeof bytes, &done);
  }
  if (!read) {
    beep(kToneError);
    return;
  }
  // A short file replaces only the bytes it holds; the rest keep their defaults.
  std::memcpy(&settings, bytes, done);
}

void save_settings() {
  set_record_refs();
  bool saved = !too_long && settings_file[0] != '\0';
  if (saved && in_user_dir) {
    char dir[kSettingsPathSize];
    std::strcpy(dir, settings_file);
    *std::strrchr(dir, '/') = '\0';
    saved = pc::make_private_dirs(dir);
  }
  // The old file stays whole unless the new record is all on the disk.
  saved = saved && pc::replace_file(settings_file, &settings, sizeof settings);
  save_failure[0] = '\0';
  if (!saved) {
    beep(kToneError);
    settings_save_failed = 1;
    const bool not_found = too_long || settings_file[0] == '\0' ||
                           pc::dos_error() == pc::kDosFileNotFound ||
                           pc::dos_error() == pc::kDosPathNotFound;
    if (!not_found) {
      std::strncpy(save_failure, pc::user_file_failure(), sizeof save_failure - 1);
      save_failure[sizeof save_failure - 1] = '\0';
    }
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
      "Please read the manual page: man quillmate\r"
      "for easy instructions.\r"
      "Else your disk may be write-protected!\r"
      "\r");
  // A path that is there but could not take the file: what the host said.
  if (save_failure[0] == '\0') write_text("Quillmate could not find the following path.");
  write_text("\r\r\r\rPress a key.");
  if (save_failure[0] != '\0') {
    char line[65] = "Settings not saved: ";  // one row inside the frame
    size_t len = std::strlen(line);
    for (size_t i = 0; save_failure[i] != '\0' && len + 1 < sizeof line; ++i) {
      line[len++] = save_failure[i];
    }
    write_wrapped(13, 9, 64, 1, line, len);
  }
  // Three rows inside the frame (columns 9 to 72) for the path.
  write_wrapped(14, 9, 64, 3, settings_host_path,
                strnlen(settings_host_path, sizeof settings_host_path));
  wait_key_or_click();
  close_window();
  cur_row = row;
  cur_col = col;
  cur_attr = attr;
  set_output_pos();
  set_cursor();
}
