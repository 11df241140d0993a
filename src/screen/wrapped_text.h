// Plain text that must stay inside a box: broken into rows of a fixed width.
#pragma once
#include <cstddef>

// Writes `len` bytes as they are (no mark-up) in cur_attr from (row, col), in
// rows of `width` cells, at most `rows` of them; a longer text shows its end
// behind "...", where a path keeps its file name.
void write_wrapped(int row, int col, int width, int rows, const char* text, size_t len);
