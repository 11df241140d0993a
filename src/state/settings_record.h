// The settings record: every option of the program in one 316-byte block, read
// from the settings file at start-up and written back whole at every exit.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Fixes the program's options as a byte image, so the block in memory and the block in the
// settings file need no conversion between them. Byte packing removes the padding a compiler would
// put before 16-bit fields at odd offsets, and the checks below the struct stop the build if a
// field moves. One writable instance is shared by the modules, so a changed option is seen at the
// next read of its field. Moving, resizing or inserting a field changes how existing settings
// files are read.
struct SettingsRecord {
  uint8_t color_normal;               // 00h
  uint8_t color_highlight;            // 01h
  uint8_t color_mark;                 // 02h
  uint8_t color_cursor;               // 03h; bit 7 is the cursor flash
  uint8_t color_today;                // 04h
  uint8_t header_off;                 // 05h
  uint8_t print_mode;                 // 06h
  uint8_t reserved_07;                // 07h
  // Fills 08h to 4Bh: 8 + 68 = 76, which is 4Ch. An ending zero, where one is used, has to fit in
  // these 68 bytes.
  char file_pattern[68];              // 08h
  uint8_t reserved_4c;                // 4Ch
  // An odd offset: with default alignment a padding byte would push this field to 4Eh and shift
  // what follows.
  uint16_t scratch_4d;                // 4Dh
  uint16_t reserved_4f;               // 4Fh
  uint8_t box_chars_user[12];         // 51h
  uint8_t box_chars_mode;             // 5Dh
  uint8_t auto_mark_advance;          // 5Eh
  uint8_t sound_off;                  // 5Fh
  // First of eight slots of 11 bytes, 60h to B7h: 60h + 8 * 11 = B8h. With kCodeEnd stored in the
  // slot, ten bytes are left for the code itself.
  uint8_t printer_code_init[11];      // 60h
  uint8_t printer_code_formfeed[11];  // 6Bh
  uint8_t printer_code_special[11];   // 76h
  // Holds a slot's place; without these 11 bytes the pica slot would slide from 8Ch down to 81h.
  uint8_t reserved_code_slot[11];     // 81h
  uint8_t printer_code_pica[11];      // 8Ch
  uint8_t printer_code_compress[11];  // 97h
  uint8_t printer_code_nlq[11];       // A2h
  uint8_t printer_code_end[11];       // ADh
  uint16_t reserved_b8;               // B8h
  uint8_t use_pica;                   // BAh
  uint8_t use_nlq;                    // BBh
  uint8_t use_compress;               // BCh
  uint8_t filter_on;                  // BDh
  uint8_t mouse_buttons_reversed;     // BEh
  uint8_t print_line_numbers;         // BFh
  uint8_t mouse_scroll_speed;         // C0h
  uint8_t copy_new_date;              // C1h
  uint8_t use_special;                // C2h
  uint8_t reserved_c3[3];             // C3h
  uint16_t sort_key_length;           // C6h
  uint16_t sort_key_offset;           // C8h
  uint16_t sort_key_offset_b;         // CAh
  // A single byte here puts the four 16-bit fields after it at odd offsets, so they depend on the
  // packing.
  uint8_t sort_mode;                  // CCh
  uint16_t sort_label_ref;            // CDh
  uint16_t page_length;               // CFh
  uint16_t skip_lines;                // D1h
  uint16_t body_lines;                // D3h
  uint8_t pause_at_title;             // D5h
  uint8_t reserved_d6;                // D6h
  uint8_t clear_screen_at_exit;       // D7h
  // Filler from D8h to 129h. A new one-byte field can take D8h if this array shrinks to 81 bytes
  // and its check moves to D9h; the total then stays 316, and existing files supply whatever byte
  // they hold there.
  uint8_t reserved_d8[82];            // D8h
  uint16_t left_margin;               // 12Ah
  uint16_t right_margin;              // 12Ch
  uint16_t compress_right_margin;     // 12Eh
  uint8_t smart_mode;                 // 130h
  uint16_t compress_left_margin;      // 131h
  uint8_t trim_left_margin;           // 133h
  uint8_t linefeed_strip;             // 134h
  uint16_t printer_device_ref;        // 135h
  uint8_t printer_port;               // 137h
  uint8_t redirect_codes_off;         // 138h
  uint8_t single_sheet;               // 139h
  uint8_t snow_check;                 // 13Ah
  // Last byte of the block: 13Bh is 315, so the size is 316. A field added after it fails the size
  // check.
  uint8_t scratch_13b;                // 13Bh
};
#pragma pack(pop)

// Guards the total only: two fields of equal size could trade places and still pass, which is why
// the offsets are checked as well.
static_assert(sizeof(SettingsRecord) == 316);
// offsetof is defined for standard-layout types, so the struct has to stay free of virtual
// functions and of fields with mixed access.
static_assert(offsetof(SettingsRecord, color_normal) == 0x00);
static_assert(offsetof(SettingsRecord, color_highlight) == 0x01);
static_assert(offsetof(SettingsRecord, color_mark) == 0x02);
static_assert(offsetof(SettingsRecord, color_cursor) == 0x03);
static_assert(offsetof(SettingsRecord, color_today) == 0x04);
static_assert(offsetof(SettingsRecord, header_off) == 0x05);
static_assert(offsetof(SettingsRecord, print_mode) == 0x06);
static_assert(offsetof(SettingsRecord, reserved_07) == 0x07);
static_assert(offsetof(SettingsRecord, file_pattern) == 0x08);
static_assert(offsetof(SettingsRecord, reserved_4c) == 0x4C);
static_assert(offsetof(SettingsRecord, scratch_4d) == 0x4D);
static_assert(offsetof(SettingsRecord, reserved_4f) == 0x4F);
static_assert(offsetof(SettingsRecord, box_chars_user) == 0x51);
static_assert(offsetof(SettingsRecord, box_chars_mode) == 0x5D);
static_assert(offsetof(SettingsRecord, auto_mark_advance) == 0x5E);
static_assert(offsetof(SettingsRecord, sound_off) == 0x5F);
static_assert(offsetof(SettingsRecord, printer_code_init) == 0x60);
static_assert(offsetof(SettingsRecord, printer_code_formfeed) == 0x6B);
static_assert(offsetof(SettingsRecord, printer_code_special) == 0x76);
static_assert(offsetof(SettingsRecord, reserved_code_slot) == 0x81);
static_assert(offsetof(SettingsRecord, printer_code_pica) == 0x8C);
static_assert(offsetof(SettingsRecord, printer_code_compress) == 0x97);
static_assert(offsetof(SettingsRecord, printer_code_nlq) == 0xA2);
static_assert(offsetof(SettingsRecord, printer_code_end) == 0xAD);
static_assert(offsetof(SettingsRecord, reserved_b8) == 0xB8);
// Swapping use_pica and use_nlq, for example, would keep the size at 316 but fail this check and
// the next.
static_assert(offsetof(SettingsRecord, use_pica) == 0xBA);
static_assert(offsetof(SettingsRecord, use_nlq) == 0xBB);
static_assert(offsetof(SettingsRecord, use_compress) == 0xBC);
static_assert(offsetof(SettingsRecord, filter_on) == 0xBD);
static_assert(offsetof(SettingsRecord, mouse_buttons_reversed) == 0xBE);
static_assert(offsetof(SettingsRecord, print_line_numbers) == 0xBF);
static_assert(offsetof(SettingsRecord, mouse_scroll_speed) == 0xC0);
static_assert(offsetof(SettingsRecord, copy_new_date) == 0xC1);
static_assert(offsetof(SettingsRecord, use_special) == 0xC2);
static_assert(offsetof(SettingsRecord, reserved_c3) == 0xC3);
static_assert(offsetof(SettingsRecord, sort_key_length) == 0xC6);
static_assert(offsetof(SettingsRecord, sort_key_offset) == 0xC8);
static_assert(offsetof(SettingsRecord, sort_key_offset_b) == 0xCA);
static_assert(offsetof(SettingsRecord, sort_mode) == 0xCC);
static_assert(offsetof(SettingsRecord, sort_label_ref) == 0xCD);
static_assert(offsetof(SettingsRecord, page_length) == 0xCF);
static_assert(offsetof(SettingsRecord, skip_lines) == 0xD1);
static_assert(offsetof(SettingsRecord, body_lines) == 0xD3);
static_assert(offsetof(SettingsRecord, pause_at_title) == 0xD5);
static_assert(offsetof(SettingsRecord, reserved_d6) == 0xD6);
static_assert(offsetof(SettingsRecord, clear_screen_at_exit) == 0xD7);
static_assert(offsetof(SettingsRecord, reserved_d8) == 0xD8);
// 12Ah is 298 = 216 + 82, so this catches a wrong length of reserved_d8, which the check of that
// array's start cannot.
static_assert(offsetof(SettingsRecord, left_margin) == 0x12A);
static_assert(offsetof(SettingsRecord, right_margin) == 0x12C);
static_assert(offsetof(SettingsRecord, compress_right_margin) == 0x12E);
static_assert(offsetof(SettingsRecord, smart_mode) == 0x130);
static_assert(offsetof(SettingsRecord, compress_left_margin) == 0x131);
static_assert(offsetof(SettingsRecord, trim_left_margin) == 0x133);
static_assert(offsetof(SettingsRecord, linefeed_strip) == 0x134);
static_assert(offsetof(SettingsRecord, printer_device_ref) == 0x135);
static_assert(offsetof(SettingsRecord, printer_port) == 0x137);
static_assert(offsetof(SettingsRecord, redirect_codes_off) == 0x138);
static_assert(offsetof(SettingsRecord, single_sheet) == 0x139);
static_assert(offsetof(SettingsRecord, snow_check) == 0x13A);
static_assert(offsetof(SettingsRecord, scratch_13b) == 0x13B);

// The record in force; every module reads and writes its fields in place.
extern SettingsRecord settings;
// The built-in defaults.
extern const SettingsRecord kDefaultSettings;

// FFh cannot be a byte of a code, as it would cut the string short. Compare it with uint8_t
// values: the same bits in a signed char read as -1 and never match.
constexpr uint8_t kCodeEnd = 0xFF;  // ends a printer code string
