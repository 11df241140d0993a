// The built-in defaults of the settings record, and the record in force.
#include "state/settings_record.h"

#include <initializer_list>

namespace {

// Builds the default settings on an all-zero record, so a field not set here is zero. The record
// in force starts as a copy, over which load_settings lays the file's bytes; a short file leaves
// the later defaults standing.
constexpr SettingsRecord MakeDefaults() {
  SettingsRecord r{};
  r.color_normal = 0x07;
  r.color_highlight = 0x31;
  r.color_mark = 0x1F;
  r.color_cursor = 0x6E;
  r.color_today = 0x09;
  r.header_off = 1;
  r.file_pattern[0] = '*';
  r.file_pattern[1] = '.';
  r.file_pattern[2] = '*';
  r.reserved_4c = 0x07;
  const char box[] = "+++++|-++++#";
  for (int i = 0; i < 12; ++i) r.box_chars_user[i] = uint8_t(box[i]);
  // Every code string empty, but for the form feed.
  for (uint8_t* code :
       {r.printer_code_init, r.printer_code_formfeed, r.printer_code_special, r.reserved_code_slot,
        r.printer_code_pica, r.printer_code_compress, r.printer_code_nlq, r.printer_code_end}) {
    for (int i = 0; i < 11; ++i) code[i] = kCodeEnd;
  }
  // Must follow the fill above, whose kCodeEnd in the next byte ends this one-byte string.
  r.printer_code_formfeed[0] = 0x0C;
  r.reserved_b8 = 0x0042;
  r.mouse_scroll_speed = 80;
  r.sort_key_length = 8;
  r.page_length = 66;
  r.skip_lines = 8;
  // Together with skip_lines this fills the page: 8 + 58 = 66.
  r.body_lines = 58;
  r.pause_at_title = 1;
  r.right_margin = 80;
  r.compress_right_margin = 132;
  r.smart_mode = 1;
  r.redirect_codes_off = 1;
  return r;
}

}  // namespace

const SettingsRecord kDefaultSettings = MakeDefaults();
// Defined after kDefaultSettings because it is initialised from it.
SettingsRecord settings = kDefaultSettings;
