// The viewer's sliding window on a file and the moves through it: screen rows,
// line and page steps, Home and End. Nothing here touches the screen: a drawing
// is rendered into a ViewScreen, and what a move did to the text area (scrolled
// by a row, or cleared) is left in ViewState::area for the caller.
//
// The text is laid out in screen rows of 80 columns. A row ends after its line
// feed, or before the first byte that would need a column past 79 (so a long
// line continues on the next row), or at a forced break: a text line longer
// than kLongLineStep bytes is broken at the first multiple of kLongLineStep that
// lies at least kLongLineStep bytes after its start, so that finding where a
// line starts never reads back further than twice that. In a UTF-8 text a
// forced break that falls inside a character moves back to its first byte.
#pragma once
#include <cstdint>

constexpr uint32_t kWindowHalf = 6400;                // bytes: the step of every slide
constexpr uint32_t kWindowSize = 2 * kWindowHalf;     // bytes of the file held at once
constexpr uint64_t kLongLineStep = 10 * kWindowHalf;  // bytes: forced breaks of over-long lines
constexpr uint16_t kNoDataEnd = 0xFFFF;               // window_data_end: the window is full
constexpr uint64_t kNotLoaded = ~uint64_t{0};         // window_file_offset before the first read
constexpr int kViewRows = 24, kViewCols = 80;
constexpr uint8_t kLineEndGlyph = 17;  // left-pointing triangle
constexpr uint8_t kTailRows =
    12;  // a drawing with this many row ends or fewer at the end is replaced by End

// Show kLineEndGlyph where each line ends. Kept from one viewing to the next.
extern uint8_t line_end_marker;

// Where the viewer's bytes come from: the open file, or memory in tests.
struct ViewSource {
  // Reads up to `count` bytes at file offset `offset`; returns how many were
  // read (0 at the end of the file or on failure).
  uint32_t (*read)(void* ctx, uint64_t offset, uint8_t* buf, uint32_t count);
  // The file's size now, in bytes.
  uint64_t (*size)(void* ctx);
  void* ctx;
};

// The cell of a UTF-8 text beyond its byte: a character code page 437 lacks
// (pc::kWideRight for the right half of a wide one) and a combining mark over
// it; both 0 when the cell's byte says it all.
struct ViewChar {
  char32_t ch, mark;
};

// A screen row: the file offset of its first byte and of the first byte of the
// text line it belongs to (they differ on the continuation rows of a long line).
struct ViewPos {
  uint64_t row;
  uint64_t line;
  bool operator==(const ViewPos&) const = default;
};

// What the moves since the last drawing did to the text area.
enum ViewArea : uint8_t { kAreaKeep, kAreaScrollUp, kAreaScrollDown, kAreaClear };

struct ViewState {
  ViewSource source;
  uint8_t window[kWindowSize];
  uint64_t window_file_offset;  // file offset of window byte 0, a multiple of kWindowHalf
  uint16_t window_data_end;     // window position past the file's last byte, or kNoDataEnd
  ViewPos top_line;             // the row shown on screen row 0
  bool end_reached;             // a forward read met the end of the file
  bool at_file_start;           // a line up met the file's first byte
  bool whole_file_fits;         // the first drawing showed the whole file
  bool batch_move;              // a page move is under way: no single-row scrolls
  bool scrolled_since_draw;     // one single-row scroll since the last drawing
  bool filter;                  // control bytes other than TAB, LF, CR, BS, ^Z are skipped
  bool utf8;                    // the text is UTF-8: characters of one or two cells
  uint8_t lines_on_screen;      // row ends drawn on the current screen, 0 to 24
  uint16_t lines_drawn;         // 1 after Home, plus every row end drawn
  ViewArea area;
  uint32_t block_reads;  // reads of the file so far
};

constexpr uint64_t kNoCellByte = ~uint64_t{0};

struct ViewScreen {
  uint8_t cells[kViewRows][kViewCols];  // code page 437; for a UTF-8 text, stand-ins
  ViewChar text[kViewRows][kViewCols];
  uint64_t at[kViewRows][kViewCols];  // file offset of the byte each cell shows, or kNoCellByte
};

// Starts a viewing: nothing read yet, every flag off. A UTF-8 text lays out
// characters: one cell each, two for a wide one (a row never ends inside one),
// none for a combining mark; a byte that begins no character shows as U+FFFD.
void view_open(ViewState& v, const ViewSource& source, bool filter, bool utf8 = false);

// The byte at file offset `pos` (-1 past the end of the file), read through the
// window: a slide by one half when pos lies just past either edge, else the
// window is reloaded around pos (below it when reading `backwards`).
int view_byte(ViewState& v, uint64_t pos, bool backwards);

// One row laid out from `at`.
struct RowWalk {
  ViewPos next;  // the following row (unchanged when eof)
  bool eof;      // the file ended before the row did
};
// cells, when given, receives the row's 80 cells (blanks where nothing is drawn),
// text, when given, what a UTF-8 text's cells show beyond them, and at, when
// given, the file offset of the byte (the first of a character) each cell shows.
RowWalk walk_row(ViewState& v, ViewPos at, uint8_t* cells, ViewChar* text = nullptr,
                 uint64_t* at_cells = nullptr);
// The row before `at` (at itself when at is the file's first row).
ViewPos previous_row(ViewState& v, ViewPos at);
// The first byte of the text line that holds byte `pos`.
uint64_t line_start_of(ViewState& v, uint64_t pos);
// The file's last row: the one whose layout meets the end of the file.
ViewPos last_row(ViewState& v, uint64_t size);

void view_home(ViewState& v);
void view_line_down(ViewState& v);
void view_line_up(ViewState& v);
void view_page_down(ViewState& v);
void view_page_up(ViewState& v);
// The screen that paging down to the end of the file and then one page up and
// one line down gives: the last 24 rows. Reads only around the end.
void view_end(ViewState& v);

// Lays out 24 rows from top_line into `out`; sets lines_on_screen, adds to
// lines_drawn and sets end_reached when the file ended on this screen. Returns
// whether it did.
bool render_view_screen(ViewState& v, ViewScreen* out);
