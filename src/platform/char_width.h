// How many screen cells or printed columns a Unicode character takes.
#pragma once

namespace pc {

// 0 for a combining or zero-width mark, 2 for an East Asian wide character,
// 1 for every other character (as wcwidth counts them in a UTF-8 locale).
int char_cells(char32_t c);

}  // namespace pc
