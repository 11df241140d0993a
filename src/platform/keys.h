// BIOS key codes: scan code in the high byte, character in the low byte.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint8_t kScanEsc = 0x01, kScanBackspace = 0x0E, kScanTab = 0x0F, kScanEnter = 0x1C,
                  kScanSpace = 0x39;
constexpr uint8_t kScanF1 = 0x3B, kScanF2 = 0x3C, kScanF3 = 0x3D, kScanF4 = 0x3E, kScanF5 = 0x3F,
                  kScanF6 = 0x40, kScanF7 = 0x41, kScanF8 = 0x42, kScanF9 = 0x43, kScanF10 = 0x44,
                  kScanF11 = 0x85, kScanF12 = 0x86;
constexpr uint8_t kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49, kScanLeft = 0x4B,
                  kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50, kScanPgDn = 0x51,
                  kScanInsert = 0x52, kScanDelete = 0x53;

constexpr uint16_t kKeyEsc = 0x011B, kKeyEnter = 0x1C0D, kKeyBackspace = 0x0E08, kKeyTab = 0x0F09,
                   kKeySpace = 0x3920;
constexpr uint16_t extended_key(uint8_t scan) { return uint16_t(scan << 8); }
constexpr uint16_t kKeyUp = 0x4800, kKeyDown = 0x5000, kKeyLeft = 0x4B00, kKeyRight = 0x4D00,
                   kKeyHome = 0x4700, kKeyEnd = 0x4F00, kKeyPgUp = 0x4900, kKeyPgDn = 0x5100,
                   kKeyF1 = 0x3B00, kKeyF2 = 0x3C00, kKeyF3 = 0x3D00, kKeyF4 = 0x3E00,
                   kKeyF5 = 0x3F00, kKeyF6 = 0x4000, kKeyF7 = 0x4100, kKeyF8 = 0x4200,
                   kKeyF9 = 0x4300, kKeyF10 = 0x4400;
constexpr uint16_t kKeyF11 = 0x8500, kKeyF12 = 0x8600, kKeyInsert = 0x5200, kKeyDelete = 0x5300,
                   kKeyShiftTab = 0x0F00;

// US-layout scan code of a printable ASCII character (0 when it has none).
uint8_t scan_code_of(char c);
// The BIOS code of a typed character (scan code and character); CR and LF are
// Enter, 08h and 7Fh Backspace, 01h-1Ah the Ctrl-letters.
uint16_t key_of_char(char c);
// Alt-letter (character 0, the letter's scan code; Alt-digits 78h-81h) and
// Ctrl-letter (01h-1Ah with the letter's scan code; 0 for a non-letter).
uint16_t alt_key(char letter);
uint16_t ctrl_key(char letter);

}  // namespace pc
