// Plain text broken into rows of a box.
#include "screen/wrapped_text.h"

#include <cstdint>

#include "screen/screen_writer.h"

void write_wrapped(int row, int col, int width, int rows, const char* text, size_t len) {
  if (width <= 0 || rows <= 0) return;
  const size_t room = size_t(width) * size_t(rows);
  const char* from = text;
  size_t cut = 0;  // the "..." in front, when the text is too long
  if (len > room) {
    cut = room < 3 ? room : 3;
    from = text + (len - (room - cut));
    len = room - cut;
  }
  for (size_t i = 0; i < cut + len; ++i) {
    if (i % size_t(width) == 0) go_to(row + int(i / size_t(width)), col);
    put_char(i < cut ? uint8_t('.') : uint8_t(from[i - cut]));
  }
}
