// How one cell of video memory looks on a terminal: its attribute as colours
// and styles (colour or monochrome display), its character as a glyph.
#pragma once
#include <cstdint>

namespace pc::look {

enum class Palette : uint8_t {
  kColour16,  // the sixteen PC colours
  kColour8,   // eight colours, the bright ones by bold
  kMono,      // a monochrome display: attributes as an MDA shows them
};

struct Style {
  uint8_t fg = 7, bg = 0;  // PC colour numbers (0 black, 1 blue, ... 7 light grey, 8-15 bright)
  bool bold = false, blink = false, underline = false, reverse = false;
  bool blank = false;  // the character is not shown
};

Style style_of(uint8_t attr, Palette palette);

// The terminal's colour number of a PC colour (the terminal orders red before blue).
inline int terminal_colour(uint8_t pc_colour) {
  constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[pc_colour & 7] + (pc_colour & 8);
}

// A glyph for a terminal without UTF-8: an ASCII character, or a letter of the
// VT100 alternate character set (line drawing) when `acs` is true.
struct Fallback {
  char c;
  bool acs;
};
Fallback fallback_of(uint8_t ch);

}  // namespace pc::look
