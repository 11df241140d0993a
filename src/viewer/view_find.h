// Finding a text in the viewed file: the file read in large blocks through the
// viewer's source (never held whole), the row that shows a match put on top as
// a scroll would put it, and the cells of the screen that show a match.
#pragma once
#include <cstdint>

#include "platform/text_find.h"
#include "viewer/view_window.h"

constexpr uint32_t kFindBlock = 256 * 1024;  // bytes read at a time

enum FindOutcome : uint8_t { kFindFound, kFindMissing, kFindStopped };

// Told after each block with the bytes looked through so far and how many the
// search has to look through in all; false stops the search.
using FindTick = bool (*)(void* ctx, uint64_t done, uint64_t total);

// Forwards: the first match starting at or after `from`. Backwards: the last
// match starting before `from`. *at gets the match's file offset.
FindOutcome find_in_file(const ViewSource& source, const pc::FindNeedle& needle, bool backwards,
                         uint64_t from, uint64_t* at, FindTick tick, void* ctx);

// Where a search from the screen starts. Forwards: after the top row, and
// after `last_match` when that still shows below it. Backwards: before the top
// row, or before `last_match` when that shows below it. `last_match` is
// kNoMatch when no search left the screen as it is.
constexpr uint64_t kNoMatch = ~uint64_t{0};
uint64_t find_start(ViewState& v, bool backwards, uint64_t last_match);

// Makes the row that holds byte `at` the top row, as scrolling to it would.
void view_show_offset(ViewState& v, uint64_t at);

// Marks in `marked` the cells of `screen` (laid out from v.top_line) that show
// a byte of a match; the bytes are read again through the source.
void mark_matches(ViewState& v, const pc::FindNeedle& needle, const ViewScreen& screen,
                  bool marked[kViewRows][kViewCols]);
