// Finding a text in the viewed file: blocks of the file read one after the
// other through the viewer's source into one buffer, the last bytes of each
// block kept for a match that the next block completes.
#include "viewer/view_find.h"

#include <cstring>

namespace {

// The search's buffer: a block and the bytes of a match cut by its edge.
uint8_t block[kFindBlock + pc::kFindMaxBytes];

FindOutcome find_forwards(const ViewSource& s, const pc::FindNeedle& n, uint64_t from, uint64_t* at,
                          FindTick tick, void* ctx) {
  const uint64_t size = s.size(s.ctx);
  const uint64_t total = size > from ? size - from : 0;
  uint64_t base = from;  // file offset of block[0]
  uint32_t kept = 0;     // bytes at block[0] carried over from the block before
  for (;;) {
    const uint32_t got = s.read(s.ctx, base + kept, block + kept, kFindBlock);
    const uint32_t have = kept + (got > kFindBlock ? 0 : got);
    const size_t hit = pc::find_forward(n, block, have, 0);
    if (hit != pc::kFindNone) {
      *at = base + hit;
      return kFindFound;
    }
    if (got == 0 || got > kFindBlock) return kFindMissing;
    kept = have < n.len - 1 ? have : n.len - 1;
    std::memmove(block, block + have - kept, kept);
    base += have - kept;
    if (tick && !tick(ctx, base + kept - from, total)) return kFindStopped;
  }
}

FindOutcome find_backwards(const ViewSource& s, const pc::FindNeedle& n, uint64_t before,
                           uint64_t* at, FindTick tick, void* ctx) {
  const uint64_t size = s.size(s.ctx);
  // A match starting before `before` may run on past it.
  uint64_t hi = before + n.len - 1;
  if (hi > size) hi = size;
  uint8_t carry[pc::kFindMaxBytes];
  uint32_t kept = 0;  // bytes of the block above, which follow this block's bytes
  const uint64_t total = before;
  for (;;) {
    const uint64_t lo = hi > kFindBlock ? hi - kFindBlock : 0;
    const uint32_t want = uint32_t(hi - lo);
    const uint32_t got = want ? s.read(s.ctx, lo, block, want) : 0;
    if (got != want) return kFindMissing;  // the file changed under the search
    std::memcpy(block + got, carry, kept);
    const uint64_t limit = before - lo;  // starts below it count
    const size_t hit = pc::find_backward(n, block, got + kept, size_t(limit));
    if (hit != pc::kFindNone) {
      *at = lo + hit;
      return kFindFound;
    }
    if (lo == 0) return kFindMissing;
    kept = got < n.len - 1 ? got : n.len - 1;
    std::memcpy(carry, block, kept);
    hi = lo;
    if (tick && !tick(ctx, before - lo, total)) return kFindStopped;
  }
}

}  // namespace

FindOutcome find_in_file(const ViewSource& source, const pc::FindNeedle& needle, bool backwards,
                         uint64_t from, uint64_t* at, FindTick tick, void* ctx) {
  if (needle.len == 0) return kFindMissing;
  return backwards ? find_backwards(source, needle, from, at, tick, ctx)
                   : find_forwards(source, needle, from, at, tick, ctx);
}

uint64_t find_start(ViewState& v, bool backwards, uint64_t last_match) {
  const RowWalk second = walk_row(v, v.top_line, nullptr);
  const uint64_t below_top = second.eof ? v.source.size(v.source.ctx) : second.next.row;
  const bool shown_below = last_match != kNoMatch && last_match >= below_top;
  if (backwards) return shown_below ? last_match : v.top_line.row;
  return shown_below ? last_match + 1 : below_top;
}

void view_show_offset(ViewState& v, uint64_t at) {
  const uint64_t line = line_start_of(v, at);
  ViewPos p{line, line};
  for (;;) {
    const RowWalk r = walk_row(v, p, nullptr);
    if (r.eof || r.next.row > at) break;
    p = r.next;
  }
  v.top_line = p;
  v.end_reached = false;
  v.at_file_start = false;
  v.area = kAreaClear;
}

void mark_matches(ViewState& v, const pc::FindNeedle& n, const ViewScreen& screen,
                  bool marked[kViewRows][kViewCols]) {
  std::memset(marked, 0, sizeof(bool) * kViewRows * kViewCols);
  if (n.len == 0) return;
  uint64_t lo = kNoCellByte, hi = 0;
  for (int r = 0; r < kViewRows; ++r)
    for (int c = 0; c < kViewCols; ++c) {
      const uint64_t b = screen.at[r][c];
      if (b == kNoCellByte) continue;
      if (b < lo) lo = b;
      if (b + 1 > hi) hi = b + 1;
    }
  if (lo == kNoCellByte) return;
  // Matches that begin above the screen or end below it show in part.
  const uint64_t first = lo >= n.len - 1 ? lo - (n.len - 1) : 0;
  uint64_t last = hi + n.len - 1;
  if (last - first > kFindBlock) last = first + kFindBlock;  // a screen of extreme rows
  const uint32_t got = v.source.read(v.source.ctx, first, block, uint32_t(last - first));
  if (got > kFindBlock) return;
  for (size_t p = pc::find_forward(n, block, got, 0); p != pc::kFindNone;
       p = pc::find_forward(n, block, got, p + 1)) {
    const uint64_t s = first + p, e = s + n.len;
    for (int r = 0; r < kViewRows; ++r)
      for (int c = 0; c < kViewCols; ++c) {
        const uint64_t b = screen.at[r][c];
        if (b != kNoCellByte && b >= s && b < e) marked[r][c] = true;
      }
  }
}
