// The viewer's window on a file: reading in halves, laying out screen rows and
// the line, page, Home and End moves.
#include "viewer/view_window.h"

#include <algorithm>
#include <cstring>

#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/text_reading.h"
#include "platform/video.h"

uint8_t line_end_marker = 0;

namespace {

// Bytes: the furthest any search for a line start reads back.
constexpr uint64_t kLineScanBack = 2 * kLongLineStep;
constexpr uint64_t kNoLineFeed = ~uint64_t{0};

uint32_t window_fill(const ViewState& v) {
  return v.window_data_end == kNoDataEnd ? kWindowSize : v.window_data_end;
}

// Reads `count` bytes at window_file_offset + part into the window at `part`.
// A short or failed read marks where the data ends; the rest of the part is
// zeroed so stale bytes of another stretch of the file never show.
uint32_t read_view_block(ViewState& v, uint32_t part, uint32_t count) {
  ++v.block_reads;
  uint32_t got = v.source.read(v.source.ctx, v.window_file_offset + part, v.window + part, count);
  if (got > count) got = 0;
  if (got < count) {
    std::memset(v.window + part + got, 0, count - got);
    v.window_data_end = uint16_t(part + got);
  } else {
    v.window_data_end = kNoDataEnd;
  }
  return got;
}

void load_window(ViewState& v, uint64_t offset) {
  v.window_file_offset = offset;
  read_view_block(v, 0, kWindowSize);
}

void slide_forward(ViewState& v) {
  std::memcpy(v.window, v.window + kWindowHalf, kWindowHalf);
  v.window_file_offset += kWindowHalf;
  read_view_block(v, kWindowHalf, kWindowHalf);
}

void slide_back(ViewState& v) {
  // The old first half becomes the second; if the file ended inside it, it
  // still ends there.
  const uint32_t old_fill = window_fill(v);
  std::memcpy(v.window + kWindowHalf, v.window, kWindowHalf);
  v.window_file_offset -= kWindowHalf;
  if (read_view_block(v, 0, kWindowHalf) == kWindowHalf && old_fill < kWindowHalf) {
    v.window_data_end = uint16_t(kWindowHalf + old_fill);
  }
}

// The smallest multiple of kLongLineStep that is at least kLongLineStep past `line`.
uint64_t forced_break_of(uint64_t line) {
  return ((line + kLongLineStep - 1) / kLongLineStep + 1) * kLongLineStep;
}

// The last line feed in [lo, pos), or kNoLineFeed.
uint64_t find_lf_back(ViewState& v, uint64_t pos, uint64_t lo) {
  uint64_t p = pos;
  while (p > lo) {
    if (view_byte(v, p - 1, true) < 0) {
      // Past the end of the file (it shrank): go on below where its data ends.
      const uint64_t data_end = v.window_file_offset + window_fill(v);
      p = data_end > lo ? data_end : lo;
      continue;
    }
    const uint64_t base = v.window_file_offset;
    const uint64_t stop = lo > base ? lo : base;
    const uint8_t* w = v.window;
    for (uint64_t q = p; q > stop; --q) {
      if (w[q - 1 - base] == '\n') return q - 1;
    }
    p = stop;
  }
  return kNoLineFeed;
}

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t c;
  uint32_t len;
};

// The character of a UTF-8 text at p (which holds a byte from 80h up); a byte
// that begins no valid sequence is U+FFFD, one byte long.
Decoded decode_at(ViewState& v, uint64_t p) {
  char b[4];
  size_t n = 0;
  for (; n < 4; ++n) {
    const int x = view_byte(v, p + n, false);
    if (x < 0 || (n > 0 && (x & 0xC0) != 0x80)) break;
    b[n] = char(x);
  }
  char32_t c;
  const size_t len = pc::utf8_decode(b, n, &c);
  if (len == 0) return {kReplacement, 1};
  return {c, uint32_t(len)};
}

// In a UTF-8 text, the first byte of the character that holds byte pos.
uint64_t char_start(ViewState& v, uint64_t pos) {
  if (!v.utf8) return pos;
  for (uint64_t back = 1; back <= 3 && back <= pos; ++back) {
    const int x = view_byte(v, pos - back, true);
    if (x < 0 || (x & 0xC0) != 0x80) {
      if (x >= 0xC0 && decode_at(v, pos - back).len > back) return pos - back;
      break;
    }
  }
  return pos;
}

}  // namespace

void view_open(ViewState& v, const ViewSource& source, bool filter, bool utf8) {
  v.source = source;
  v.window_file_offset = kNotLoaded;
  v.window_data_end = kNoDataEnd;
  v.top_line = {0, 0};
  v.end_reached = v.at_file_start = v.whole_file_fits = false;
  v.batch_move = v.scrolled_since_draw = false;
  v.filter = filter;
  v.utf8 = utf8;
  v.lines_on_screen = 0;
  v.lines_drawn = 1;
  v.area = kAreaClear;
  v.block_reads = 0;
}

int view_byte(ViewState& v, uint64_t pos, bool backwards) {
  if (v.window_file_offset != kNotLoaded) {
    const uint64_t base = v.window_file_offset;
    if (pos >= base) {
      const uint64_t rel = pos - base;
      if (rel < window_fill(v)) return v.window[rel];
      if (v.window_data_end != kNoDataEnd) return -1;  // the file ends inside the window
      if (rel == kWindowSize) {
        slide_forward(v);
        return view_byte(v, pos, backwards);
      }
    } else if (pos + 1 == base) {
      slide_back(v);
      return view_byte(v, pos, backwards);
    }
  }
  uint64_t start = pos / kWindowHalf * kWindowHalf;
  if (backwards && start >= kWindowHalf) start -= kWindowHalf;
  load_window(v, start);
  const uint64_t rel = pos - start;
  return rel < window_fill(v) ? v.window[rel] : -1;
}

RowWalk walk_row(ViewState& v, ViewPos at, uint8_t* cells, ViewChar* text, uint64_t* at_cells) {
  if (cells) std::memset(cells, ' ', kViewCols);
  if (text) std::memset(static_cast<void*>(text), 0, sizeof(ViewChar) * kViewCols);
  if (at_cells) std::fill(at_cells, at_cells + kViewCols, kNoCellByte);
  uint64_t p = at.row;
  // A cell written over (a backspace goes back) keeps nothing of what it held.
  auto put = [&](int i, uint8_t b) {
    cells[i] = b;
    if (text) text[i] = {};
    if (at_cells) at_cells[i] = p;
  };
  const uint64_t limit = forced_break_of(at.line);
  int col = 0;
  for (;;) {
    // Bring p into the window, then lay out bytes straight from it up to the
    // window's data end or the forced break.
    if (view_byte(v, p, false) < 0) return {at, true};
    if (p >= limit) return {{p, p}, false};
    const uint64_t base = v.window_file_offset;
    const uint64_t data_end = base + window_fill(v);
    const uint64_t stop = data_end < limit ? data_end : limit;
    const uint8_t* w = v.window;
    bool multi = false;
    for (; p < stop; ++p) {
      const uint8_t c = w[p - base];
      if (c >= 0x80 && v.utf8) {
        multi = true;
        break;
      }
      switch (c) {
        case '\r':
        case 0x1A:
          break;
        case '\n':
          if (line_end_marker && cells && col < kViewCols) put(col, kLineEndGlyph);
          return {{p + 1, p + 1}, false};
        case '\t': {
          if (col >= kViewCols) return {{p, at.line}, false};
          const int end = (col / 8 + 1) * 8;
          for (int i = col; cells && i < end; ++i) put(i, ' ');
          col = end;
          break;
        }
        case '\b':
          if (col > 0) --col;
          break;
        default:
          if (c < 0x20 && v.filter) break;
          if (col >= kViewCols) return {{p, at.line}, false};
          if (cells) put(col, c);
          ++col;
          break;
      }
    }
    if (!multi) continue;
    // A character of a UTF-8 text; reading it may slide the window.
    Decoded d = decode_at(v, p);
    if (p + d.len > limit) return {{p, p}, false};
    if (d.c < 0xA0) {  // C1 control characters
      if (v.filter) {
        p += d.len;
        continue;
      }
      d.c = kReplacement;
    }
    const int width = pc::char_cells(d.c);
    if (width == 0) {
      // A combining mark goes over the character before it in this row.
      int b = col - 1;
      if (b > 0 && text && text[b].ch == pc::kWideRight) --b;
      if (b >= 0 && cells && text && text[b].mark == 0) {
        if (text[b].ch == 0) text[b].ch = pc::kCp437ToUnicode[cells[b]];
        text[b].mark = d.c;
      }
      p += d.len;
      continue;
    }
    if (col + width > kViewCols) return {{p, at.line}, false};
    if (cells) {
      // A character code page 437 has exactly is stored as its byte; any other
      // (the look-alikes that a printer port gets included) keeps its own.
      uint8_t byte;
      if (pc::unicode_to_cp437(d.c, &byte) && pc::kCp437ToUnicode[byte] == d.c) {
        put(col, byte);
        if (width == 2 && text) text[col + 1] = {};
      } else {
        put(col, pc::nearest_cp437(d.c));
        if (text) text[col].ch = d.c;
        if (width == 2 && text) text[col + 1] = {pc::kWideRight, 0};
      }
      if (width == 2 && at_cells) at_cells[col + 1] = p;
    }
    col += width;
    p += d.len;
  }
}

uint64_t line_start_of(ViewState& v, uint64_t pos) {
  const uint64_t lo = pos > kLineScanBack ? pos - kLineScanBack : 0;
  const uint64_t lf = find_lf_back(v, pos, lo);
  const uint64_t after_lf = lf != kNoLineFeed ? lf + 1 : lo;
  // A forced break at a multiple of kLongLineStep with no line feed in the
  // kLongLineStep bytes before it starts a line too. With no line feed in the
  // whole stretch searched, the nearest multiple below pos is one.
  const uint64_t step = pos / kLongLineStep * kLongLineStep;
  if (step > 0 && step >= after_lf + kLongLineStep) return char_start(v, step);
  return after_lf;
}

ViewPos previous_row(ViewState& v, ViewPos at) {
  if (at.row == 0) return at;
  const uint64_t line = at.row == at.line ? line_start_of(v, at.row - 1) : at.line;
  ViewPos p{line, line};
  ViewPos last = p;
  while (p.row < at.row) {
    last = p;
    const RowWalk r = walk_row(v, p, nullptr);
    if (r.eof) break;
    p = r.next;
  }
  return last;
}

ViewPos last_row(ViewState& v, uint64_t size) {
  if (size == 0) return {0, 0};
  const int last = view_byte(v, size - 1, true);
  if (last < 0) return {0, 0};  // the file shrank meanwhile
  if (last == '\n') return {size, size};
  const uint64_t line = line_start_of(v, size - 1);
  ViewPos p{line, line};
  for (;;) {
    const RowWalk r = walk_row(v, p, nullptr);
    if (r.eof) return p;
    p = r.next;
  }
}

void view_home(ViewState& v) {
  v.end_reached = false;
  v.at_file_start = false;
  v.lines_drawn = 1;
  if (v.window_file_offset != 0) load_window(v, 0);
  v.top_line = {0, 0};
  v.area = kAreaClear;
}

void view_line_down(ViewState& v) {
  v.at_file_start = false;
  if (v.end_reached) return;
  const RowWalk r = walk_row(v, v.top_line, nullptr);
  if (r.eof) {
    v.end_reached = true;
    return;
  }
  v.top_line = r.next;
  if (!v.batch_move && !v.scrolled_since_draw) {
    v.area = kAreaScrollUp;
    v.scrolled_since_draw = true;
  }
}

void view_line_up(ViewState& v) {
  v.end_reached = false;
  if (v.top_line.row == 0) {
    v.at_file_start = true;
    return;
  }
  const ViewPos prev = previous_row(v, v.top_line);
  if (prev.row == 0) {
    view_home(v);
    return;
  }
  v.top_line = prev;
  if (!v.batch_move && !v.scrolled_since_draw) {
    v.area = kAreaScrollDown;
    v.scrolled_since_draw = true;
  }
}

void view_page_down(ViewState& v) {
  v.batch_move = true;
  for (int i = 0; i < kViewRows && !v.end_reached; ++i) view_line_down(v);
  v.batch_move = false;
  v.area = kAreaClear;
}

void view_page_up(ViewState& v) {
  v.batch_move = true;
  for (int i = 0; i < kViewRows; ++i) {
    view_line_up(v);
    if (v.at_file_start) break;
  }
  v.batch_move = false;
  if (!v.at_file_start) v.area = kAreaClear;
}

void view_end(ViewState& v) {
  // Paging down stops with the file's last row on top; start from there. The
  // window is read afresh, as the file may have grown or shrunk.
  v.window_file_offset = kNotLoaded;
  v.top_line = last_row(v, v.source.size(v.source.ctx));
  v.end_reached = false;
  v.at_file_start = false;  // as the line downs of the walk leave it
  view_page_up(v);
  view_line_down(v);
  v.area = kAreaClear;
}

bool render_view_screen(ViewState& v, ViewScreen* out) {
  v.scrolled_since_draw = false;
  v.lines_on_screen = 0;
  ViewPos p = v.top_line;
  int row = 0;
  bool reached_end = false;
  while (row < kViewRows) {
    const RowWalk r = walk_row(v, p, out->cells[row], out->text[row], out->at[row]);
    ++row;
    if (r.eof) {
      reached_end = true;
      break;
    }
    ++v.lines_on_screen;
    ++v.lines_drawn;
    p = r.next;
  }
  for (; row < kViewRows; ++row) {
    std::fill(out->at[row], out->at[row] + kViewCols, kNoCellByte);
    std::memset(out->cells[row], ' ', kViewCols);
    std::memset(static_cast<void*>(out->text[row]), 0, sizeof out->text[row]);
  }
  if (reached_end) v.end_reached = true;
  return reached_end;
}
