// The viewer's window and row logic on files held in memory or generated on
// the fly: row layout, moves checked against a plain walk from the top, End on
// files beyond 4 GB, and files that change while viewed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/video.h"
#include "viewer/view_window.h"

namespace {

struct MemFile {
  std::string data;
};

uint32_t mem_read(void* ctx, uint64_t offset, uint8_t* buf, uint32_t count) {
  const std::string& d = static_cast<MemFile*>(ctx)->data;
  if (offset >= d.size()) return 0;
  const uint32_t n = uint32_t(std::min<uint64_t>(count, d.size() - offset));
  std::memcpy(buf, d.data() + offset, n);
  return n;
}

uint64_t mem_size(void* ctx) { return static_cast<MemFile*>(ctx)->data.size(); }

// A file of `lines` lines of 50 bytes, generated on the fly: line k is k in 20
// digits, 29 dots and a line feed. `drop_last_lf` cuts the final line feed.
struct BigFile {
  uint64_t lines;
  bool drop_last_lf;
  uint64_t size() const { return lines * 50 - (drop_last_lf ? 1 : 0); }
  static uint8_t byte_at(uint64_t i) {
    const uint64_t k = i / 50, j = i % 50;
    if (j == 49) return '\n';
    if (j >= 20) return '.';
    uint64_t d = k;
    for (uint64_t n = 19; n > j; --n) d /= 10;
    return uint8_t('0' + d % 10);
  }
  static std::string line(uint64_t k) {
    std::string s = std::to_string(k);
    return std::string(20 - s.size(), '0') + s + std::string(29, '.');
  }
};

uint32_t big_read(void* ctx, uint64_t offset, uint8_t* buf, uint32_t count) {
  const uint64_t size = static_cast<BigFile*>(ctx)->size();
  if (offset >= size) return 0;
  const uint32_t n = uint32_t(std::min<uint64_t>(count, size - offset));
  for (uint32_t i = 0; i < n; ++i) buf[i] = BigFile::byte_at(offset + i);
  return n;
}

uint64_t big_size(void* ctx) { return static_cast<BigFile*>(ctx)->size(); }

std::unique_ptr<ViewState> open_mem(MemFile& f, bool filter = false, bool utf8 = false) {
  auto v = std::make_unique<ViewState>();
  view_open(*v, {mem_read, mem_size, &f}, filter, utf8);
  view_home(*v);
  return v;
}

std::string trimmed(const uint8_t* cells) {
  std::string s(reinterpret_cast<const char*>(cells), kViewCols);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::vector<std::string> screen_rows(ViewState& v) {
  ViewScreen screen;
  render_view_screen(v, &screen);
  std::vector<std::string> rows;
  for (auto& r : screen.cells) rows.push_back(trimmed(r));
  return rows;
}

// Every row start of the file, found by walking from the top.
std::vector<ViewPos> rows_from_top(MemFile& f, bool filter = false, bool utf8 = false) {
  auto v = open_mem(f, filter, utf8);
  std::vector<ViewPos> rows{{0, 0}};
  for (;;) {
    const RowWalk r = walk_row(*v, rows.back(), nullptr);
    if (r.eof) return rows;
    rows.push_back(r.next);
  }
}

// End as the page-by-page walk defines it.
void end_by_paging(ViewState& v) {
  for (;;) {
    const ViewPos before = v.top_line;
    v.end_reached = false;
    view_page_down(v);
    if (v.end_reached || v.top_line == before) break;
  }
  view_page_up(v);
  view_line_down(v);
}

struct MarkerGuard {
  explicit MarkerGuard(uint8_t on) { line_end_marker = on; }
  ~MarkerGuard() { line_end_marker = 0; }
};

TEST(ViewWindowTest, SlidesByHalvesAndKeepsTheEndOfTheFile) {
  MemFile f{std::string(3 * kWindowHalf + kWindowHalf / 2, '\0')};
  for (size_t i = 0; i < f.data.size(); ++i) f.data[i] = char(i % 251);
  const uint64_t size = f.data.size();
  auto v = std::make_unique<ViewState>();
  view_open(*v, {mem_read, mem_size, &f}, false);

  // Forwards from the start: one read of the whole window, then one per half.
  for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(view_byte(*v, i, false), int(i % 251)) << i;
  EXPECT_EQ(view_byte(*v, size, false), -1);
  EXPECT_EQ(v->block_reads, 3u);

  // A jump near the end puts the end in the window's first half; stepping back
  // below the window slides it, and the end stays where it is.
  view_open(*v, {mem_read, mem_size, &f}, false);
  EXPECT_EQ(view_byte(*v, size - 10, false), int((size - 10) % 251));
  EXPECT_EQ(v->window_file_offset, 3 * kWindowHalf);
  EXPECT_EQ(view_byte(*v, 3 * kWindowHalf - 1, true), int((3 * kWindowHalf - 1) % 251));
  EXPECT_EQ(v->window_file_offset, 2 * kWindowHalf);
  EXPECT_EQ(view_byte(*v, size - 1, false), int((size - 1) % 251));
  EXPECT_EQ(view_byte(*v, size, false), -1);
  EXPECT_EQ(view_byte(*v, 4 * kWindowHalf - 1, false), -1);
  EXPECT_EQ(v->block_reads, 2u);
}

TEST(ViewRow, LaysOutOneRow) {
  const std::string a80(80, 'a');
  struct Case {
    std::string bytes;
    bool filter, marker;
    std::string row;
    uint64_t next;  // start of the following row; 0 when the file ends in this row
  } cases[] = {
      {"abc\ndef", false, false, "abc", 4},
      {"a\r\nb", false, false, "a", 3},
      {"a\x1aZ\n", false, false, "aZ", 4},
      {"abcde\tX\n", false, false, "abcde   X", 8},
      {"abcdefgh\tX\n", false, false, "abcdefgh        X", 11},
      {"ab\tc\bX\n", false, false, "ab      X", 7},
      {"abc\bX\n", false, false, "abX", 6},
      {"\b\bX\n", false, false, "X", 4},
      {"abcdefghij\b\b\b\t\n", false, false, "abcdefg ij", 15},
      {std::string("a\x0c\x00Z\n", 5), false, false, std::string("a\x0c\x00Z", 4), 5},
      {std::string("a\x0c\x00\x1bZ\n", 6), true, false, "aZ", 6},
      {"a\bb\n", true, false, "b", 4},
      {"ab\n", false, true, "ab\x11", 3},
      {"abc\b\n", false, true, "ab\x11", 5},
      {"one\rtwo\r", false, false, "onetwo", 0},
      {"\xb0\xdb\xff\x80\n", false, false, "\xb0\xdb\xff\x80", 5},
      // A row holds 80 columns; the next glyph or TAB starts the following row,
      // while a line feed, CR or backspace still belongs to it.
      {a80 + "b", false, false, a80, 80},
      {a80 + "\tb", false, false, a80, 80},
      {a80 + "\n", false, true, a80, 81},
      {a80 + "\r\n", false, false, a80, 82},
      {a80 + "\bX\n", false, false, std::string(79, 'a') + "X", 83},
      {std::string(76, 'a') + "\tb", false, false, std::string(76, 'a'), 77},
  };
  for (const Case& c : cases) {
    MemFile f{c.bytes};
    auto v = open_mem(f, c.filter);
    MarkerGuard marker(c.marker);
    uint8_t cells[kViewCols];
    const RowWalk r = walk_row(*v, {0, 0}, cells);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(trimmed(cells), c.row);
    EXPECT_EQ(r.eof, c.next == 0);
    if (c.next) {
      EXPECT_EQ(r.next.row, c.next);
    }
  }
}

TEST(ViewRow, WrapsLongLinesAndKeepsTheirStart) {
  MemFile f{std::string(300, 'x') + "\nend\n"};
  const auto rows = rows_from_top(f);
  const std::vector<ViewPos> expected = {{0, 0},   {80, 0},    {160, 0},
                                         {240, 0}, {301, 301}, {305, 305}};
  EXPECT_EQ(rows, expected);
  auto v = open_mem(f);
  const auto screen = screen_rows(*v);
  EXPECT_EQ(screen[0], std::string(80, 'x'));
  EXPECT_EQ(screen[3], std::string(60, 'x'));
  EXPECT_EQ(screen[4], "end");
  EXPECT_EQ(screen[5], "");
}

// A UTF-8 row as its stand-in bytes, with each character code page 437 lacks
// in <U+XXXX> (<R> for the right half of a wide one) and marks in <+XXXX>.
std::string utf8_row(const uint8_t* cells, const ViewChar* text) {
  std::string s;
  char buf[16];
  for (int c = 0; c < kViewCols; ++c) {
    if (text[c].ch == pc::kWideRight) {
      s += "<R>";
    } else if (text[c].ch != 0 && text[c].ch != pc::kCp437ToUnicode[cells[c]]) {
      std::snprintf(buf, sizeof buf, "<U+%04X>", unsigned(text[c].ch));
      s += buf;
    } else {
      s += char(cells[c]);
    }
    if (text[c].mark != 0) {
      std::snprintf(buf, sizeof buf, "<+%04X>", unsigned(text[c].mark));
      s += buf;
    }
  }
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(ViewRow, LaysOutUtf8ByCells) {
  const std::string a79(79, 'a');
  struct Case {
    std::string bytes;
    bool filter;
    std::string row;
    uint64_t next;  // start of the following row; 0 when the file ends in this row
  } cases[] = {
      {"K\xC3\xB6ln\n", false, "K\x94ln", 6},                         // ö is in code page 437
      {"\xCE\xBB\xE6\xBC\xA2!\n", false, "<U+03BB><U+6F22><R>!", 7},  // λ, 漢
      {"e\xCC\x81\n", false, "e<+0301>", 4},                          // a combining acute
      {"\xCC\x81x\n", false, "x", 4},                              // a mark with nothing under it
      {"\xE6\xBC\xA2\xCC\x81\n", false, "<U+6F22><+0301><R>", 6},  // over the wide one
      {"a\xFF\xC3z\n", false, "a<U+FFFD><U+FFFD>z", 5},            // not UTF-8
      {"a\xC2\x9B"
       "b\n",
       false, "a<U+FFFD>b", 5},  // a C1 control ...
      {"a\xC2\x9B"
       "b\n",
       true, "ab", 5},                                      // ... filtered
      {a79 + "\xC3\xA9\xC3\xA9", false, a79 + "\x82", 81},  // 80 cells, then a new row
      {a79 + "\xE6\xBC\xA2", false, a79, 79},               // no room for a wide one
      // A backspace and a character over a cell: nothing of the old one stays.
      {"\xCE\xBB\bA\n", false, "A", 5},
      {"e\xCC\x81\bx\n", false, "x", 6},
      {"\xE6\xBC\xA2\b\bab\n", false, "ab", 8},
      {"\xCE\xBB\b\tz\n", false, "        z", 6},
  };
  for (const Case& c : cases) {
    MemFile f{c.bytes};
    auto v = open_mem(f, c.filter, true);
    uint8_t cells[kViewCols];
    ViewChar text[kViewCols];
    const RowWalk r = walk_row(*v, {0, 0}, cells, text);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(utf8_row(cells, text), c.row);
    EXPECT_EQ(r.eof, c.next == 0);
    if (c.next) {
      EXPECT_EQ(r.next.row, c.next);
    }
  }
}

TEST(ViewRow, BreaksOverlongLinesAtFixedOffsets) {
  // No line feed for 3.5 steps: the breaks fall on the multiples of the step
  // that lie a whole step after the line's start.
  const uint64_t k = kLongLineStep;
  MemFile f{"ab\n" + std::string(3 * k + k / 2, 'y')};
  const auto rows = rows_from_top(f);
  std::vector<uint64_t> line_starts;
  for (const ViewPos& p : rows) {
    if (line_starts.empty() || line_starts.back() != p.line) line_starts.push_back(p.line);
  }
  EXPECT_EQ(line_starts, (std::vector<uint64_t>{0, 3, 2 * k, 3 * k}));
  auto v = open_mem(f);
  for (uint64_t pos : {uint64_t(5), k + 7, 2 * k, 2 * k + 1, 3 * k + 100, f.data.size() - 1}) {
    const uint64_t want = pos < 2 * k ? 3 : pos < 3 * k ? 2 * k : 3 * k;
    EXPECT_EQ(line_start_of(*v, pos), want) << pos;
  }
  // A line that starts on a multiple of the step breaks one step later.
  MemFile g{std::string(k - 1, 'a') + "\n" + std::string(2 * k + 500, 'b')};
  auto w = open_mem(g);
  EXPECT_EQ(line_start_of(*w, k + 5), k);
  EXPECT_EQ(line_start_of(*w, 2 * k + 5), 2 * k);
  EXPECT_EQ(line_start_of(*w, 3 * k + 5), 3 * k);
}

std::string make_lines(int count, int width, const char* end = "\n") {
  std::string s;
  for (int i = 0; i < count; ++i) {
    std::string line = std::string("L").append(std::to_string(i));
    line.resize(size_t(width), '-');
    s += line + end;
  }
  return s;
}

std::string make_mixed(uint32_t seed, size_t size) {
  std::string s;
  uint32_t x = seed;
  auto rnd = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7FFF; };
  while (s.size() < size) {
    const int len = int(rnd() % 7 == 0 ? rnd() % 400 : rnd() % 70);
    for (int i = 0; i < len; ++i) {
      const uint32_t r = rnd() % 40;
      s += r == 0 ? '\t' : r == 1 ? '\r' : r == 2 ? '\b' : r == 3 ? '\x0c' : char('a' + r % 26);
    }
    s += '\n';
  }
  return s;
}

std::string make_binary(uint32_t seed, size_t size) {
  std::string s(size, '\0');
  uint32_t x = seed;
  for (char& c : s) c = char((x = x * 1664525u + 1013904223u) >> 24);
  return s;
}

struct Fixture {
  const char* name;
  std::string data;
  bool filter;
  bool utf8 = false;
};

// Lines of UTF-8: letters of two bytes, wide ones of three, combining marks,
// and now and then a byte that begins no character.
std::string make_utf8(uint32_t seed, size_t size) {
  static const char* const kPieces[] = {
      "a",  " ",   "\xC3\xA9", "\xCE\xBB", "\xE6\xBC\xA2", "\xCC\x81", "\xF0\x9F\x98\x80",
      "\t", "\xFF"};
  std::string s;
  uint32_t x = seed;
  auto rnd = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7FFF; };
  while (s.size() < size) {
    const int len = int(rnd() % 7 == 0 ? rnd() % 300 : rnd() % 60);
    for (int i = 0; i < len; ++i) s += kPieces[rnd() % 9];
    s += '\n';
  }
  return s;
}

std::vector<Fixture> fixtures() {
  std::vector<Fixture> f = {
      {"24 lines", make_lines(24, 10), false},
      {"25 lines, last unterminated", make_lines(25, 10).substr(0, 25 * 11 - 1), false},
      {"lines across window slides", make_lines(2000, 70), false},
      {"CR LF lines", make_lines(1500, 40, "\r\n"), false},
      {"lines of 300", make_lines(400, 300), false},
      {"mixed", make_mixed(7, 150000), false},
      {"mixed, filtered", make_mixed(7, 150000), true},
      {"binary", make_binary(3, 90000), false},
      {"empty lines", std::string(3000, '\n'), false},
      {"no line feed", std::string(3 * kLongLineStep + 999, 'z'), false},
      {"long line among short ones",
       make_lines(30, 8) + std::string(2 * kLongLineStep + 5, 'q') + "\n" + make_lines(40, 8),
       false},
      {"UTF-8 lines", make_utf8(5, 120000), false, true},
      {"UTF-8 lines, filtered", make_utf8(5, 120000), true, true},
      // Two-byte letters from an odd offset: the forced breaks fall inside them.
      {"UTF-8 over-long line",
       [] {
         std::string e = "a";
         for (uint64_t i = 0; i < kLongLineStep * 3 / 2; ++i) e += "\xC3\xA9";
         return e;
       }(),
       false, true},
  };
  const size_t count = f.size();
  for (size_t i = 0; i < count; ++i) {
    Fixture other = f[i];
    other.name = "the same, other ending";
    if (!other.data.empty() && other.data.back() == '\n') {
      other.data.pop_back();
    } else {
      other.data += '\n';
    }
    f.push_back(other);
  }
  return f;
}

TEST(ViewMoves, AgreeWithTheWalkFromTheTop) {
  for (Fixture& fx : fixtures()) {
    SCOPED_TRACE(fx.name);
    MemFile f{fx.data};
    const auto rows = rows_from_top(f, fx.filter, fx.utf8);
    const size_t n = rows.size() - 1;  // index of the last row
    auto v = open_mem(f, fx.filter, fx.utf8);

    // Line up from every row, from the bottom up and from far jumps.
    for (size_t i = n; i > 0; --i) ASSERT_EQ(previous_row(*v, rows[i]), rows[i - 1]) << i;
    for (size_t i = 1; i <= n; i += 997) ASSERT_EQ(previous_row(*v, rows[i]), rows[i - 1]) << i;

    // Paging down to the end and back up again.
    view_home(*v);
    size_t at = 0;
    for (;;) {
      view_page_down(*v);
      const size_t want = std::min(at + 24, n);
      ASSERT_EQ(v->top_line, rows[want]) << at;
      ASSERT_EQ(v->end_reached, at + 24 > n) << at;
      if (v->end_reached) break;
      at = want;
    }
    at = n;
    while (at > 0) {
      view_page_up(*v);
      const size_t want = at > 24 ? at - 24 : 0;
      ASSERT_EQ(v->top_line, rows[want]) << at;
      ASSERT_EQ(v->at_file_start, at < 24) << at;
      at = want;
    }

    // End from the top and from the middle: the last 24 rows, as paging gives.
    const ViewPos end_top = rows[n >= 24 ? n - 23 : n >= 1 ? 1 : 0];
    for (size_t from : {size_t(0), n / 2}) {
      v->top_line = rows[from];
      view_end(*v);
      EXPECT_EQ(v->top_line, end_top) << from;
      EXPECT_FALSE(v->end_reached);
      v->top_line = rows[from];
      end_by_paging(*v);
      EXPECT_EQ(v->top_line, end_top) << from;
    }
  }
}

TEST(ViewMoves, LineMovesScrollOncePerDrawing) {
  MemFile f{make_lines(100, 10)};
  auto v = open_mem(f);
  ViewScreen screen;
  render_view_screen(*v, &screen);
  view_line_down(*v);
  EXPECT_EQ(v->area, kAreaScrollUp);
  v->area = kAreaKeep;
  view_line_down(*v);
  EXPECT_EQ(v->area, kAreaKeep) << "a second scroll before the next drawing";
  render_view_screen(*v, &screen);
  view_line_up(*v);
  EXPECT_EQ(v->area, kAreaScrollDown);
  render_view_screen(*v, &screen);
  view_line_up(*v);  // onto the first line: Home
  EXPECT_EQ(v->top_line, (ViewPos{0, 0}));
  EXPECT_EQ(v->area, kAreaClear);
  v->area = kAreaKeep;
  view_line_up(*v);
  EXPECT_TRUE(v->at_file_start);
  EXPECT_EQ(v->area, kAreaKeep);
}

TEST(ViewScreenTest, EndOfFileOnTheScreen) {
  struct Case {
    const char* name;
    std::string data;
    int lines_on_screen;
    bool end_reached;
  } cases[] = {
      {"23 lines and an unterminated 24th", make_lines(24, 5).substr(0, 24 * 6 - 1), 23, true},
      {"23 lines", make_lines(23, 5), 23, true},
      {"24 lines: the last line feed ends row 23", make_lines(24, 5), 24, false},
      {"a short file", "L0---\ntwo", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemFile f{c.data};
    auto v = open_mem(f);
    const auto rows = screen_rows(*v);
    EXPECT_EQ(v->lines_on_screen, c.lines_on_screen);
    EXPECT_EQ(v->end_reached, c.end_reached);
    EXPECT_EQ(v->lines_drawn, 1 + c.lines_on_screen);
    EXPECT_EQ(rows[0], "L0---");
  }
}

TEST(ViewScreenTest, EndShowsTheLastRows) {
  for (bool final_lf : {true, false}) {
    SCOPED_TRACE(final_lf ? "final line feed" : "no final line feed");
    std::string data = make_lines(1000, 20);
    if (!final_lf) data.pop_back();
    MemFile f{data};
    auto v = open_mem(f);
    view_end(*v);
    const auto rows = screen_rows(*v);
    const int first = final_lf ? 977 : 976;
    for (int r = 0; r < 24; ++r) {
      const int line = first + r;
      EXPECT_EQ(rows[size_t(r)],
                line < 1000 ? make_lines(line + 1, 20).substr(size_t(line) * 21, 20) : "")
          << r;
    }
    EXPECT_TRUE(v->end_reached);
    EXPECT_EQ(v->lines_on_screen, 23);
  }
}

TEST(ViewBigFile, EndBeyondFourGigabytesReadsOnlyAroundTheEnd) {
  for (bool drop_last_lf : {false, true}) {
    BigFile f{100'000'000, drop_last_lf};  // 5,000,000,000 bytes
    auto v = std::make_unique<ViewState>();
    view_open(*v, {big_read, big_size, &f}, false);
    view_home(*v);
    ViewScreen screen;
    render_view_screen(*v, &screen);
    const uint32_t reads_before = v->block_reads;
    view_end(*v);
    render_view_screen(*v, &screen);
    EXPECT_LE(v->block_reads - reads_before, 3u);
    const uint64_t first = f.lines - (drop_last_lf ? 24 : 23);
    EXPECT_EQ(v->top_line.row, first * 50);
    EXPECT_EQ(trimmed(screen.cells[0]), BigFile::line(first));
    EXPECT_EQ(trimmed(screen.cells[22]), BigFile::line(first + 22));
    EXPECT_EQ(trimmed(screen.cells[23]), drop_last_lf ? BigFile::line(first + 23) : "");

    // Paging back and forth near the end keeps 64-bit offsets.
    view_page_up(*v);
    EXPECT_EQ(v->top_line.row, (first - 24) * 50);
    view_line_up(*v);
    EXPECT_EQ(v->top_line.row, (first - 25) * 50);
    v->end_reached = false;
    view_page_down(*v);
    EXPECT_EQ(v->top_line.row, (first - 1) * 50);
    view_home(*v);
    render_view_screen(*v, &screen);
    EXPECT_EQ(trimmed(screen.cells[0]), BigFile::line(0));
  }
}

TEST(ViewChangingFile, ShrinkingOrGrowingNeverBreaksTheWindow) {
  MemFile f{make_lines(3000, 30)};
  auto v = open_mem(f);
  ViewScreen screen;
  for (int i = 0; i < 60; ++i) view_page_down(*v);
  render_view_screen(*v, &screen);

  f.data.resize(5000);  // cut below the window and the top line
  view_line_up(*v);
  render_view_screen(*v, &screen);
  view_page_up(*v);
  render_view_screen(*v, &screen);
  view_end(*v);
  render_view_screen(*v, &screen);
  EXPECT_LT(v->top_line.row, 5000u);
  EXPECT_TRUE(v->end_reached);

  f.data.clear();  // vanished
  view_line_up(*v);
  view_page_down(*v);
  view_end(*v);
  EXPECT_EQ(v->top_line, (ViewPos{0, 0}));
  render_view_screen(*v, &screen);
  EXPECT_EQ(trimmed(screen.cells[0]), "");

  f.data = make_lines(100, 30);  // back, and longer
  view_end(*v);
  render_view_screen(*v, &screen);
  EXPECT_EQ(trimmed(screen.cells[0]), make_lines(78, 30).substr(77 * 31, 30));
}

}  // namespace
