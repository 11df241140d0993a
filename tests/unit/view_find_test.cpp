// Finding in the viewed file: matches across the read blocks and the window
// halves, at the file's first and last byte, a UTF-8 character cut by a block,
// the search stopped by its tick, where a search starts, the row put on top,
// and the cells marked.
#include "viewer/view_find.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace {

struct MemFile {
  std::string data;
  uint32_t reads = 0;
};

uint32_t mem_read(void* ctx, uint64_t offset, uint8_t* buf, uint32_t count) {
  MemFile& f = *static_cast<MemFile*>(ctx);
  ++f.reads;
  if (offset >= f.data.size()) return 0;
  const uint32_t n = uint32_t(std::min<uint64_t>(count, f.data.size() - offset));
  std::memcpy(buf, f.data.data() + offset, n);
  return n;
}
uint64_t mem_size(void* ctx) { return static_cast<MemFile*>(ctx)->data.size(); }

pc::FindNeedle needle(const std::string& utf8_text, bool utf8) {
  std::u32string chars;
  for (size_t i = 0; i < utf8_text.size();) {
    char32_t c;
    const size_t n = pc::utf8_decode(utf8_text.data() + i, utf8_text.size() - i, &c);
    chars += c;
    i += n;
  }
  pc::FindNeedle n;
  pc::find_prepare(chars.data(), chars.size(), utf8, &n);
  return n;
}

constexpr uint64_t B = kFindBlock;
constexpr uint64_t kMissing = ~uint64_t{0};

TEST(FindInFile, AcrossBlocksAndAtTheEnds) {
  // A file of dots, 3 blocks and a bit, with the text put where each row says.
  const uint64_t size = 3 * B + 1000;
  // {where "needle" stands, text to find, backwards, search from, where it is found}
  struct Row {
    uint64_t put;
    const char* text;
    bool backwards;
    uint64_t from;
    uint64_t found;
  };
  const Row rows[] = {
      {0, "needle", false, 0, 0},                // the file's first byte
      {0, "needle", true, size, 0},              // backwards down to it
      {size - 6, "needle", false, 0, size - 6},  // ending on the last byte
      {size - 6, "needle", true, size, size - 6},
      {B - 3, "needle", false, 0, B - 3},            // cut by the first block's end
      {B - 3, "needle", true, size, B - 3},          // and read backwards
      {2 * B - 1, "needle", false, 10, 2 * B - 1},   // one byte in the first block
      {2 * B - 5, "needle", true, size, 2 * B - 5},  // one byte in the second
      {B + 6400 - 2, "NEEDLE", false, 1, kMissing},  // smart case: capitals exact
      {B + 6400 - 2, "NeeDle", true, size, kMissing},
      {B + 6400 - 2, "nEEDLE", false, 1, kMissing},
      {B, "needle", false, B + 1, kMissing},  // starts before `from`
      {B, "needle", true, B, kMissing},       // starts at `from`, backwards
      {B, "needle", true, B + 1, B},          // starts just before it
      {500, "needles", false, 0, kMissing},   // a miss
      {500, "needles", true, size, kMissing},
  };
  for (const Row& r : rows) {
    MemFile f{std::string(size, '.')};
    f.data.replace(r.put, 6, "needle");
    const pc::FindNeedle n = needle(r.text, false);
    uint64_t at = kMissing;
    const FindOutcome o =
        find_in_file({mem_read, mem_size, &f}, n, r.backwards, r.from, &at, nullptr, nullptr);
    EXPECT_EQ(o == kFindFound ? at : kMissing, r.found)
        << r.text << " at " << r.put << (r.backwards ? " back from " : " from ") << r.from;
  }
}

TEST(FindInFile, Utf8CharacterCutByABlock) {
  // "Ärger" with its Ä (C3 84) split by the block edge, found as "ärger".
  for (uint64_t put : {B - 1, B - 2, B - 3}) {
    for (bool backwards : {false, true}) {
      MemFile f{std::string(2 * B, 'x')};
      f.data.replace(put, 6, "\xc3\x84rger");
      const pc::FindNeedle n = needle("\xc3\xa4rger", true);
      uint64_t at = 0;
      const uint64_t from = backwards ? f.data.size() : 0;
      ASSERT_EQ(find_in_file({mem_read, mem_size, &f}, n, backwards, from, &at, nullptr, nullptr),
                kFindFound)
          << put;
      EXPECT_EQ(at, put);
    }
  }
}

TEST(FindInFile, TickSeesProgressAndStops) {
  MemFile f{std::string(8 * B, '.')};
  f.data.replace(7 * B, 6, "needle");
  const pc::FindNeedle n = needle("needle", false);
  struct Ticks {
    int count = 0;
    uint64_t last_done = 0, total = 0;
  } ticks;
  auto stop_at_third = [](void* ctx, uint64_t done, uint64_t total) {
    Ticks& t = *static_cast<Ticks*>(ctx);
    EXPECT_GT(done, t.last_done);
    t.last_done = done;
    t.total = total;
    return ++t.count < 3;
  };
  uint64_t at = 0;
  EXPECT_EQ(find_in_file({mem_read, mem_size, &f}, n, false, 0, &at, stop_at_third, &ticks),
            kFindStopped);
  EXPECT_EQ(ticks.count, 3);
  EXPECT_EQ(ticks.total, 8 * B);
  EXPECT_EQ(f.reads, 3u);  // nothing read after the stop
  ticks = {};
  f.data.replace(7 * B, 6, "......");
  f.data.replace(0, 6, "needle");
  EXPECT_EQ(find_in_file({mem_read, mem_size, &f}, n, true, 8 * B, &at, stop_at_third, &ticks),
            kFindStopped);
}

// Rows of the text as the viewer lays them out: "Line NNNN" and dots, 40 bytes.
std::string numbered(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Line %04d", i);
    std::string line = buf;
    line.resize(39, '.');
    s += line + "\n";
  }
  return s;
}

ViewState state;
ViewScreen screen;

TEST(FindInView, StartTopRowAndMarks) {
  MemFile f{numbered(2000)};
  view_open(state, {mem_read, mem_size, &f}, false);
  view_home(state);
  // From the top: forwards after the top row, backwards before it.
  EXPECT_EQ(find_start(state, false, kNoMatch), 40u);
  EXPECT_EQ(find_start(state, true, kNoMatch), 0u);
  // A match in the middle of row 1500 puts that row on top.
  view_show_offset(state, 1500 * 40 + 7);
  EXPECT_EQ(state.top_line.row, 1500u * 40);
  EXPECT_EQ(state.top_line.line, 1500u * 40);
  // A match still shown below the top row (End settled the screen): the next
  // search goes on from it, either way.
  EXPECT_EQ(find_start(state, false, 1510 * 40), 1510u * 40 + 1);
  EXPECT_EQ(find_start(state, true, 1510 * 40), 1510u * 40);
  EXPECT_EQ(find_start(state, false, 1500 * 40 + 5), 1501u * 40);

  render_view_screen(state, &screen);
  bool marked[kViewRows][kViewCols];
  mark_matches(state, needle("line 151", false), screen, marked);
  for (int r = 0; r < kViewRows; ++r)
    for (int c = 0; c < kViewCols; ++c)
      EXPECT_EQ(marked[r][c], r >= 10 && r < 20 && c < 8) << r << ", " << c;
}

TEST(FindInView, LongLineRowOnTop) {
  // One line of 200,000 bytes: the row of the match, as scrolling gives it.
  MemFile f{std::string(200000, 'a')};
  f.data.replace(150001, 3, "xyz");
  view_open(state, {mem_read, mem_size, &f}, false);
  view_home(state);
  view_show_offset(state, 150001);
  ViewPos p{0, 0};
  for (;;) {
    const RowWalk r = walk_row(state, p, nullptr);
    if (r.eof || r.next.row > 150001) break;
    p = r.next;
  }
  EXPECT_EQ(state.top_line, p);
  EXPECT_LE(state.top_line.row, 150001u);
  EXPECT_GT(state.top_line.row + 80, 150001u);
}

}  // namespace
