// The box-drawing and block characters (U+2500-U+259F) as shapes filling their
// cell, so that lines join across cells at any line spacing: the PDF printer
// draws them instead of a font's glyphs.
#pragma once
#include <vector>

namespace pc {

constexpr char32_t kFirstBoxChar = 0x2500, kLastBoxChar = 0x259F;
inline bool is_box_char(char32_t c) { return c >= kFirstBoxChar && c <= kLastBoxChar; }

struct BoxPoint {
  double x, y;
};
// One filled polygon, in the cell's own units: (0, 0) its top left corner,
// (1, 1) its bottom right one.
using BoxPolygon = std::vector<BoxPoint>;

// The shapes of box character c for a light line `tx` wide (vertical lines)
// and `ty` high (horizontal lines), in cell units. Lines and blocks that reach
// the cell's edge pass it a little, so neighbouring cells overlap instead of
// leaving a seam. Empty for a character outside the range.
std::vector<BoxPolygon> box_glyph(char32_t c, double tx, double ty);

}  // namespace pc
