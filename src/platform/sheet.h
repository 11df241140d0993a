// Sheets of paper and how a text job lays its pages out on one: the geometry
// the CUPS text job asks for and the PDF printer draws, computed in one place.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {

struct Sheet {
  double width, height;  // points
};

constexpr Sheet kLetter{612, 792};
constexpr Sheet kA4{595, 842};

// A media name: a self-describing one ("na_letter_8.5x11in",
// "iso_a4_210x297mm") or a common one ("A4", "Letter.Fullbleed").
bool parse_sheet(std::string_view name, Sheet* sheet);

// "letter" or "a4" in any case; false for any other name.
bool parse_letter_or_a4(std::string_view name, Sheet* sheet);

// The system's paper as Debian's tools read it: PAPERSIZE, then /etc/papersize,
// then the locale's LC_PAPER; Letter or A4 (A4 when none of them says Letter).
Sheet system_sheet();

// One program page on one sheet: lines per inch that fit page_lines lines into
// the sheet's height between the top and bottom margins, characters per inch
// that fit `columns` into its width between the side margins, with half a line
// and half a character to spare (a text filter rounds down). 0 lines or columns
// gives 0 lpi or cpi: not known.
struct SheetLayout {
  double lpi, cpi;
  double top, bottom, left, right;  // margins, points
};
SheetLayout text_sheet_layout(const Sheet& sheet, uint16_t page_lines, uint16_t columns);

}  // namespace pc
