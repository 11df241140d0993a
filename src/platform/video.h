// The PC's text screen: the 80 x 25 cell buffer at B800:0000 (B000:0000 on a
// monochrome display) and the BIOS video services of interrupt 10h.
#pragma once
#include <cstdint>

namespace pc {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenCells = kScreenRows * kScreenCols;
constexpr uint16_t kSegmentColour = 0xB800;
constexpr uint16_t kSegmentMono = 0xB000;

// Video memory: cell n is bytes 2n (character, code page 437) and 2n+1
// (attribute). The program stores into it directly; the front end presents it
// whenever the program waits for input or pauses.
extern uint8_t video_ram[kScreenCells * 2];

// Characters that code page 437 lacks, kept beside video_ram. Such a cell holds
// a stand-in byte in video_ram (its nearest code page 437 glyph), and here the
// character itself and a combining mark drawn over it. An entry counts only
// while its cell still holds the byte it was written with; BIOS writes, scrolls
// and the screen writer's stores drop it. So a screen written in code page 437
// alone is exactly what it always was, and a front end that cannot show the
// character shows the stand-in.
constexpr char32_t kWideRight = 0x110000;  // ch of the right half of a wide character
struct CellText {
  char32_t ch;    // the character, or kWideRight; 0: the cell's byte
  char32_t mark;  // a combining mark over it, or 0
  uint8_t byte;   // the byte stored in video_ram with it
};
extern CellText video_text[kScreenCells];
// Gives `cell` (already holding its stand-in byte) its character and mark.
inline void video_set_text(int cell, char32_t ch, char32_t mark) {
  video_text[cell] = {ch, mark, video_ram[cell * 2]};
}
inline void video_drop_text(int cell) { video_text[cell] = {}; }
void video_drop_all_text();
// The entry of `cell` while it counts; false when the cell shows its byte.
inline bool video_text_at(int cell, CellText* out) {
  const CellText& t = video_text[cell];
  if ((t.ch == 0 && t.mark == 0) || video_ram[cell * 2] != t.byte) return false;
  *out = t;
  return true;
}

// 0040:0010 bits 4-5 decide it: B000h for an 80 x 25 monochrome display.
uint16_t bios_video_segment();
// 0040:0063 + 6: the display status port (3DAh colour, 3BAh mono).
uint16_t bios_crt_status_port();
// Reads the display status port; bit 0 toggles like a horizontal retrace.
uint8_t read_display_status();
// The adapter the host stands for: 88h (VGA) on a colour terminal, 81h (MDA) on
// a monochrome one.
uint8_t video_adapter_code();

void int10_set_cursor_shape(uint8_t start_line, uint8_t end_line);  // AH=01h
void int10_set_cursor_pos(uint8_t row, uint8_t col);                // AH=02h, page 0
void int10_get_cursor_pos(uint8_t* row, uint8_t* col);              // AH=03h
// AH=06h / 07h: scroll the window up or down by `lines`; 0 clears it.
void int10_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right);
void int10_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right);
// AH=08h: character (low byte) and attribute (high byte) at the cursor.
uint16_t int10_read_cell();
// AH=09h: writes ch/attr `count` times from the cursor; the cursor stays.
void int10_write_cell(uint8_t ch, uint8_t attr, uint16_t count);

// At exit the host's own screen comes back; with this set it is cleared too,
// as the user asked for a clear screen when the program ends.
void video_clear_host_screen_at_exit(bool clear);
bool video_host_screen_clear_wanted();

}  // namespace pc
