// Random files and random moves through the viewer's window: no crash or hang,
// memory bounded by the window, and after every move the top of the screen is
// a row that a plain walk from the file's first byte also meets.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "viewer/view_window.h"

namespace {

struct Mem {
  const uint8_t* data;
  uint64_t size;
};

uint32_t MemRead(void* ctx, uint64_t offset, uint8_t* buf, uint32_t count) {
  const Mem* m = static_cast<const Mem*>(ctx);
  if (offset >= m->size) return 0;
  const uint64_t n = std::min<uint64_t>(count, m->size - offset);
  std::memcpy(buf, m->data + offset, n);
  return uint32_t(n);
}
uint64_t MemSize(void* ctx) { return static_cast<const Mem*>(ctx)->size; }

ViewState state;  // 12.8 KB: kept off the stack

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first bytes are the moves, up to a zero byte; the rest is the file.
  const uint8_t* moves = data;
  size_t n_moves = 0;
  while (n_moves < size && n_moves < 64 && data[n_moves] != 0) ++n_moves;
  const size_t start = std::min(size, n_moves + 1);
  std::vector<uint8_t> file(data + start, data + size);
  // Stretch the file so that slides of the window happen: repeat it to ~40 KB.
  if (!file.empty()) {
    const size_t one = file.size();
    while (file.size() < 40000) file.insert(file.end(), file.begin(), file.begin() + one);
  }
  Mem mem{file.data(), file.size()};

  // Bit 0 of the first move filters control bytes; bit 1 reads the file as UTF-8.
  view_open(state, ViewSource{MemRead, MemSize, &mem}, moves[0] & 1, (moves[0] & 2) != 0);
  // The reference: every row start, walking forward from the top.
  std::vector<uint64_t> rows;
  ViewPos at{0, 0};
  for (;;) {
    rows.push_back(at.row);
    RowWalk w = walk_row(state, at, nullptr);
    if (w.eof || w.next.row <= at.row) break;
    at = w.next;
  }
  view_home(state);
  ViewScreen screen;
  render_view_screen(state, &screen);
  for (size_t i = 0; i < n_moves; ++i) {
    switch (moves[i] % 6) {
      case 0:
        view_line_down(state);
        break;
      case 1:
        view_line_up(state);
        break;
      case 2:
        view_page_down(state);
        break;
      case 3:
        view_page_up(state);
        break;
      case 4:
        view_end(state);
        break;
      case 5:
        view_home(state);
        break;
    }
    render_view_screen(state, &screen);
    if (!std::binary_search(rows.begin(), rows.end(), state.top_line.row)) abort();
  }
  return 0;
}
