// The text layout engine: turns the bytes of an input block into printer
// output in the text buffer, one byte at a time and each byte once.
#include "print/layout.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/text_reading.h"
#include "print/header.h"
#include "print/job_state.h"
#include "print/print_channel.h"
#include "screen/screen_writer.h"
#include "state/program_state.h"
#include "state/settings_record.h"

uint8_t input_block[kInputBlockSize]{};
uint16_t block_length{};
uint8_t range_done{};
bool layout_runs = true;
LayoutState layout{};

namespace {

// How the engine treats each byte value; rebuilt when the filter or the box
// characters change.
// kUtf8: a byte from 7Fh up of a UTF-8 text, taken a character at a time.
enum : uint8_t { kPlain, kCarriageReturn, kTab, kLineFeed, kFormFeed, kFiltered, kUtf8 };
uint8_t char_class[256];
uint8_t printed_as[256];  // the byte printed for each code (box characters translated)
// What the word-wrap look-back makes of each byte value: kNotStored (nothing
// printed for it), kStored, kBlank (a break, dropped) or kBreakAfter (the line
// ends after it); plus kOwnStart when its output start is in out_at (it is not
// one ordinary byte).
enum : uint8_t { kNotStored, kStored, kBlank, kBreakAfter, kKindMask = 3, kOwnStart = 4 };
uint8_t wrap_kind[256];
struct TableKey {
  uint8_t filter, box_mode, box_user[12], utf8;
  bool operator==(const TableKey&) const = default;
};
TableKey table_key;
bool tables_built = false;

void BuildTables() {
  TableKey key{settings.filter_on, settings.box_chars_mode, {}, text_utf8};
  std::memcpy(key.box_user, settings.box_chars_user, sizeof key.box_user);
  if (tables_built && key == table_key) return;
  table_key = key;
  tables_built = true;
  for (int c = 0; c < 256; ++c) {
    uint8_t cls = kPlain;
    if (c == 13) {
      cls = kCarriageReturn;
    } else if (c == 9) {
      cls = kTab;
    } else if (c == 10) {
      cls = kLineFeed;
    } else if (c == 12) {
      cls = kFormFeed;
    } else if (c < 32 && settings.filter_on == 1) {
      cls = kFiltered;
    } else if (c >= 0x7F && text_utf8) {
      cls = kUtf8;
    }
    char_class[c] = cls;
    printed_as[c] = TranslateBoxChar(uint8_t(c));
    uint8_t kind = kNotStored;
    if (cls == kPlain || cls == kTab || cls == kUtf8) {
      kind = kStored;
      if (c == ' ' || c == '\t') {
        kind = kBlank;
      } else if (c == ',' || c == '.' || c == '-' || c == '_' || c >= 0x7B) {
        kind = kBreakAfter;
      }
    }
    wrap_kind[c] = uint8_t(kind | (cls == kPlain ? 0 : kOwnStart));
  }
}

// Where the output of each input byte of the block began (text positions), for
// the word-wrap look-back. Only bytes handled one by one record it: every
// ordinary character prints exactly one byte, so its position follows from its
// successor's.
uint32_t out_at[kInputBlockSize + 1];

uint32_t in_pos;           // the next input byte
uint32_t in_end;           // block_length
uint32_t line_in_start;    // first input byte of the current line, when it began in this block
bool line_began_here;      // the current line began in this block
uint32_t line_text_start;  // text position of the line's own text (after margin and number)
bool stop;                 // formatting of the block stops (Esc)
uint16_t L, R;             // the margins in force
bool want_page_end_mark;   // PageEnd: the mark instead of the form-feed code
uint8_t wrap_char;         // WrapLine: the character (translated) passing the margin
uint32_t wrap_index;       // and its input position
// WrapLine, for a character of a UTF-8 text: its printed bytes and columns
// (wrap_len 0 for a character of one byte, wrap_char).
uint8_t wrap_bytes[4];
uint32_t wrap_len;
uint16_t wrap_width;
// Set by WrapLine when the line ended at the margin and the character begins
// the next line (it is formatted again there).
bool wrap_moved;

// A UTF-8 sequence cut by the end of the block, completed by the next one.
uint8_t held[4];
uint32_t held_len;

// The end of every character that ends normally: the column moves on and Esc is checked.
inline void StepEnd() {
  ++layout.column;
  CheckEscape();
  if (abort_request != 0 || text_stopped) stop = true;
}

void PutBlanks(uint32_t n) {
  while (n > 0) {
    uint32_t room = TextRoom(n);
    uint32_t k = n < room ? n : room;
    std::memset(put_pos, ' ', k);
    put_pos += k;
    n -= k;
  }
}

// The blanks and tabs that follow in the block are skipped. They become CRs in
// the block, which print nothing, so the word-wrap look-back sees what was
// printed for them.
void SkipBlanks() {
  uint32_t here = TextPos();
  while (in_pos < in_end && (input_block[in_pos] == ' ' || input_block[in_pos] == '\t')) {
    input_block[in_pos] = 13;
    out_at[in_pos++] = here;
  }
}

void ShowPageNumber() {
  int8_t row = cur_row;
  uint8_t col = cur_col, attr = cur_attr;
  uint16_t offset = output_offset;
  if (counting_only) {
    go_to(counter_pos.row, counter_pos.col);
    cur_attr = settings.color_today;
  } else {
    go_to(2, 30);
    cur_attr = settings.color_highlight;
  }
  uint16_t v = page_number;
  char digits[5];
  for (int i = 4; i >= 0; --i) {
    digits[i] = char('0' + v % 10);
    v = uint16_t(v / 10);
  }
  bool leading = true;
  for (char d : digits) {
    if (d != '0') leading = false;
    put_char(leading ? ' ' : uint8_t(d));
  }
  cur_row = row;
  cur_col = col;
  cur_attr = attr;
  output_offset = offset;
}

void StoreChar(uint8_t c, uint32_t index);

// Line feed: the line-end rules.
void LineFeed(uint32_t index) {
  LayoutState& st = layout;
  if (L == 0) {
    // Blanks at the end of the line's own text are not printed.
    const uint32_t lo = (line_text_start > text_base ? line_text_start : text_base) - text_base;
    uint32_t at = uint32_t(put_pos - text_buffer);
    while (at > lo && (text_buffer[at - 1] == ' ' || text_buffer[at - 1] == '\t')) --at;
    put_pos = text_buffer + at;
  }
  out_at[index] = TextPos();
  bool join = false;
  if (settings.linefeed_strip == 1) {
    if (st.after_line_end == 0) {
      join = true;
    } else {
      LineStart();
      if (st.blank_run < 255) ++st.blank_run;
    }
  } else {
    st.after_line_end = 1;
    if (settings.smart_mode == 1 && st.wrapped == 1) {
      st.wrapped = 0;
      join = true;
    }
  }
  if (join) {
    st.after_line_end = 1;
    input_block[index] = ' ';  // from here on the line feed is the blank it became
    // The blanks that begin the next line are skipped; storing the blank first
    // gives the same output (a wrap trims them anyway) and keeps it before them.
    StoreChar(' ', index);
    if (settings.trim_left_margin == 1) SkipBlanks();
    return;
  }
  uint8_t mode = settings.print_mode;
  if ((mode == 2 && st.blank_run > 1) || (mode == 3 && st.blank_run > 0)) return;
  LineStart();
  if (st.blank_run < 255) ++st.blank_run;
  StepEnd();
}

// Stores character c (from input position index), wrapping when it passes R.
void StoreChar(uint8_t c, uint32_t index) {
  uint8_t t = printed_as[c];
  if (R != 0 && layout.column > R) {
    wrap_char = t;
    wrap_index = index;
    wrap_len = 0;
    WrapLine();
    return;
  }
  PutByte(t);
  StepEnd();
}

// Copies a run of n bytes; sixteen at a time when the bytes up to the next
// multiple of sixteen may be read at `from` and written at `to` (those past n
// are spare), which saves a library call on the short runs of text lines.
inline void CopyRun(uint8_t* to, const uint8_t* from, uint32_t n, uint32_t readable,
                    uint32_t writable) {
#if defined(__SSE2__)
  if (n <= 64 && readable >= 64 && writable >= 64) {
    for (uint32_t k = 0; k < n; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    return;
  }
#endif
  std::memcpy(to, from, n);
}

// The length of the run of ordinary characters at in[0..limit), in[0] being one;
// `readable` bytes from in[0] may be read (from limit up they are only looked at).
uint32_t PlainLength(const uint8_t* in, uint32_t limit, uint32_t readable) {
  uint32_t n = 1;
  while (n < limit) {
#if defined(__SSE2__)
    // Sixteen at a time, up to the first control character (every byte from
    // 32 up is ordinary).
    const __m128i k31 = _mm_set1_epi8(31);
    while (n + 16 <= readable) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n));
      unsigned ctrl = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, k31), k31)));
      if (ctrl != 0) {
        n += unsigned(__builtin_ctz(ctrl));
        break;
      }
      n += 16;
      if (n >= limit) return limit;
    }
    if (n >= limit) return limit;
#endif
    while (n < limit && in[n] >= 32) ++n;
    if (n < limit && char_class[in[n]] == kPlain) {
      ++n;  // a control character printed as it is (filter off)
      continue;
    }
    break;
  }
  return n;
}

// A run of ordinary characters that all fit before the right margin: copied in
// one go, then checked for Esc character by character.
void PlainRun() {
  LayoutState& st = layout;
  uint32_t start = in_pos;
  uint32_t limit = in_end - start;
  if (R != 0) {
    uint32_t fit = uint32_t(R) - st.column + 1;
    if (fit < limit) limit = fit;
  }
  uint32_t room = uint32_t(put_limit - put_pos);
  if (room < limit) room = TextRoom(limit);
  if (room < limit) limit = room;
  const uint8_t* in = input_block + start;
  uint32_t n = PlainLength(in, limit, kInputBlockSize - start);
  uint8_t* out = put_pos;
  if (settings.box_chars_mode == 1) {
    for (uint32_t k = 0; k < n; ++k) out[k] = printed_as[in[k]];
  } else {
    CopyRun(out, in, n, kInputBlockSize - start, uint32_t(put_limit - out));
  }
  // The Esc check after each of the characters.
  uint32_t done = n;
  abort_request = 0;
  for (uint32_t k = pc::int16_quick_peeks_find_nothing(n) ? n : 0; k < n; ++k) {
    uint16_t code;
    if (pc::int16_peek_key_quick(&code)) {
      CheckEscapeKey();
      if (abort_request != 0) {
        done = k + 1;
        stop = true;
        break;
      }
    }
  }
  put_pos = out + done;
  in_pos = start + done;
  st.column = uint16_t(st.column + done);
  st.last_char = in[done - 1];
  st.blank_run = 0;
  st.after_line_end = 0;
}

// --- UTF-8 text: a character is one column (two for a wide one, none for a
// combining mark) and prints as its bytes; a byte that begins no character
// prints as U+FFFD. Every character from 7Fh up is a break character.

constexpr char32_t kReplacement = 0xFFFD;

// Stores the character c, whose bytes in the file are `len` at `bytes` (index
// being the input position of the first), wrapping when it passes R.
void StoreUtf8(char32_t c, const uint8_t* bytes, uint32_t len, uint32_t index) {
  LayoutState& st = layout;
  st.last_char = bytes[0];
  st.blank_run = 0;
  st.after_line_end = 0;
  uint16_t width = c < 0xA0 ? 1 : uint16_t(pc::char_cells(c));
  uint8_t out[4];
  uint32_t n = 0;
  uint8_t passing = 0xFF;  // what WrapLine takes the character for
  if (settings.box_chars_mode == 1) {
    uint8_t b;
    if (!pc::unicode_to_cp437(c, &b) || b < 0x7F) b = 0xFF;  // any other high character
    const uint8_t t = printed_as[b];
    passing = t;
    std::string glyph;
    pc::append_utf8(&glyph, t < 0x80 ? char32_t(t) : pc::kCp437ToUnicode[t]);
    n = uint32_t(glyph.size());
    std::memcpy(out, glyph.data(), n);
    width = 1;
  } else if (c == kReplacement && len == 1) {
    n = 3;
    std::memcpy(out, "\xEF\xBF\xBD", 3);
  } else {
    n = len;
    std::memcpy(out, bytes, len);
  }
  // At the start of a line the character is printed even when it is wider than
  // the room: on a new line it would never fit either. A line that began in an
  // earlier block has text before the block's first byte.
  const bool line_empty = line_began_here && TextPos() == line_text_start;
  if (R != 0 && width > 0 && st.column + width - 1 > R && !line_empty) {
    // Translated to a blank, it ends the line and is dropped, as any blank is.
    wrap_char = passing;
    wrap_index = index;
    std::memcpy(wrap_bytes, out, n);
    wrap_len = n;
    wrap_width = width;
    WrapLine();
    return;
  }
  for (uint32_t k = 0; k < n; ++k) PutByte(out[k]);
  st.column = uint16_t(st.column + width - 1);
  StepEnd();
}

// A character of a UTF-8 text at input position index that no run took.
void Utf8Char(uint32_t index) {
  const uint8_t* in = input_block + index;
  const uint32_t avail = in_end - index;
  char32_t c;
  uint32_t len = uint32_t(pc::utf8_decode(reinterpret_cast<const char*>(in), avail, &c));
  if (len == 0) {
    if (avail < 4 && pc::utf8_valid_prefix(in, avail)) {
      // Cut by the block's end: completed at the start of the next block.
      std::memcpy(held, in, avail);
      held_len = avail;
      in_pos = in_end;
      return;
    }
    c = kReplacement;
    len = 1;
  }
  in_pos = index + len;
  if (c >= 0x80 && c < 0xA0 && settings.filter_on == 1) {
    layout.last_char = in[0];  // a control character: filtered
    return;
  }
  StoreUtf8(c, in, len, index);
}

// The character held from the last block, completed by this block's first
// bytes, stored as it would be at the block's first byte. When they do not
// complete it, its first byte prints as U+FFFD and the rest stay held: each
// prints as U+FFFD in turn, as within a block. With no bytes after it (the
// file's end) the same holds.
void HeldChar() {
  uint8_t bytes[4];
  std::memcpy(bytes, held, held_len);
  uint32_t len = held_len;
  const uint32_t want = uint32_t(pc::utf8_sequence_length(held[0]));
  uint32_t taken = 0;
  while (len < want && taken < in_end && (input_block[taken] & 0xC0) == 0x80)
    bytes[len++] = input_block[taken++];
  char32_t c;
  const bool whole =
      len == want && pc::utf8_decode(reinterpret_cast<const char*>(bytes), len, &c) == len;
  if (!whole) {
    c = kReplacement;
    taken = 0;  // the bytes that follow are read as they are
    bytes[0] = 0x80;
    len = 1;
  }
  out_at[0] = TextPos();
  // What follows the character starts at `taken`: a line that a blank at the
  // margin ends begins there. A wrap that ends the line at the margin sets
  // in_pos to the character's position, 0: the character then begins the next
  // line, still held.
  in_pos = taken;
  wrap_moved = false;
  StoreUtf8(c, bytes, len, 0);
  if (wrap_moved) return;
  if (whole) {
    held_len = 0;
  } else {
    --held_len;
    std::memmove(held, held + 1, held_len);
  }
}

// Set bits of each byte value (no popcount instruction is assumed).
constexpr auto kBitCount = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 1; i < 256; ++i) t[size_t(i)] = uint8_t((i & 1) + t[size_t(i >> 1)]);
  return t;
}();
inline unsigned Popcount16(unsigned x) { return kBitCount[x & 0xFF] + kBitCount[(x >> 8) & 0xFF]; }

// Columns of the two-byte characters (U+0000 to U+07FF), for the runs.
uint8_t two_byte_cells[0x800];
bool two_byte_cells_built = false;

// The length of the character at in[0] for a run, or 0 when it is not one the
// run takes (wide, a mark, a control character, not UTF-8, cut).
inline uint32_t RunCharLength(const uint8_t* in, uint32_t avail) {
  if (in[0] >= 0xC2 && in[0] < 0xE0 && avail >= 2 && (in[1] & 0xC0) == 0x80) {
    const char32_t c2 = char32_t(in[0] & 0x1F) << 6 | (in[1] & 0x3F);
    return c2 >= 0xA0 && two_byte_cells[c2] == 1 ? 2 : 0;
  }
  char32_t c;
  const uint32_t len = uint32_t(pc::utf8_decode(reinterpret_cast<const char*>(in), avail, &c));
  if (len == 0 || c < 0xA0 || pc::char_cells(c) != 1) return 0;
  return len;
}

// A run of ordinary characters of one column each that all fit before the
// right margin, copied in one go; false when the character at in_pos is not one.
bool PlainRunUtf8() {
  LayoutState& st = layout;
  const uint32_t start = in_pos;
  uint32_t limit = in_end - start;
  uint32_t max_chars = R != 0 ? uint32_t(R) - st.column + 1 : limit;
  uint32_t room = uint32_t(put_limit - put_pos);
  if (room < limit) room = TextRoom(limit);
  if (room < limit) limit = room;
  const uint8_t* in = input_block + start;
  const bool box = settings.box_chars_mode == 1;
  if (!two_byte_cells_built) {
    for (char32_t c = 0; c < 0x800; ++c) two_byte_cells[c] = uint8_t(pc::char_cells(c));
    two_byte_cells_built = true;
  }
  uint32_t n = 0, k = 0;
  bool ended = false;  // the run has come to its end
#if defined(__SSE2__)
  {
    // First the whole windows that hold only such characters and fit before
    // the margin, each checked on its own: a window's step is always sixteen
    // bytes, so the next one is read before this one is decided. A two-byte
    // letter may straddle two windows (carry: the window begins with its
    // second byte). The first window in doubt, and the rest, go to the loop
    // below, from the start of a character.
    // Few operations a window: taken as signed, the bytes below 20h are the
    // control bytes and all from 80h up, and those below C0h the continuation
    // bytes; the lead bytes are C3h-D1h but CCh and CDh.
    const __m128i k20 = _mm_set1_epi8(0x20), kDel = _mm_set1_epi8(0x7F),
                  kTop = _mm_set1_epi8(char(0xC0)), kC3 = _mm_set1_epi8(char(0xC3)),
                  kSpan = _mm_set1_epi8(0xD1 - 0xC3), kFE = _mm_set1_epi8(char(0xFE)),
                  kCC = _mm_set1_epi8(char(0xCC));
    unsigned carry = 0;
    while (n + 17 <= limit) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n));
      const unsigned high = unsigned(_mm_movemask_epi8(v));
      const unsigned ctrl = (unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, k20))) & ~high) |
                            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, kDel)));
      // The bytes up to the first control byte.
      const unsigned stop = ctrl != 0 ? unsigned(__builtin_ctz(ctrl)) : 16;
      const unsigned span = (1u << stop) - 1;
      if (box && (high & span) != 0) break;
      // Every lead byte followed by a continuation byte, every continuation
      // byte preceded by a lead byte, and nothing else from 80h up. Checked
      // for every window, with no branch on whether it holds any.
      unsigned cont = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, kTop)));
      const unsigned cont_next = cont >> 1 | unsigned((in[n + 16] & 0xC0) == 0x80) << 15;
      const __m128i from_c3 = _mm_sub_epi8(v, kC3);
      const unsigned lead = unsigned(_mm_movemask_epi8(
          _mm_andnot_si128(_mm_cmpeq_epi8(_mm_and_si128(v, kFE), kCC),
                           _mm_cmpeq_epi8(_mm_min_epu8(from_c3, kSpan), from_c3))));
      if ((((lead ^ cont_next) | ((lead | cont) ^ high)) & span) != 0 || (cont & 1) != carry) break;
      cont &= span;
      const uint32_t chars = stop - Popcount16(cont);
      const uint32_t left = max_chars - k;
      if (chars > left) {
        // The margin falls inside the window: up to the start of the
        // character after the last one that fits, which each continuation
        // byte before it moves on by one.
        uint32_t taken = left;
        for (unsigned c = cont; c != 0 && unsigned(__builtin_ctz(c)) <= taken; c &= c - 1) ++taken;
        n += taken;
        k = max_chars;
        carry = 0;
        break;
      }
      k += chars;
      if (ctrl != 0) {
        // A control byte: the run ends unless it is one printed as it is.
        n += stop;
        carry = 0;
        if (in[n] == 0x7F || char_class[in[n]] != kPlain) ended = true;
        break;
      }
      // A fixed step, taken on a branch: the next window's bytes are read
      // before this one's masks are known.
      n += 16;
      carry = (lead >> 15) & 1;
    }
    if (carry != 0) {  // back to the start of the straddling letter
      --n;
      --k;
    }
  }
#endif
  while (!ended && n < limit && k < max_chars) {
#if defined(__SSE2__)
    if (n + 16 <= limit) {
      // Sixteen bytes at a time: ASCII up to the first control character or
      // byte from 80h up; then a window of ASCII and two-byte letters of one
      // column whose lead byte says so at once: C3h-CBh (U+00C0 to U+02FF) and
      // CEh-D1h (Greek, most of Cyrillic).
      const __m128i k20 = _mm_set1_epi8(0x20), kDel = _mm_set1_epi8(0x7F), kNeg = _mm_set1_epi8(-1),
                    kTop = _mm_set1_epi8(char(0xC0)), kCont = _mm_set1_epi8(char(0x80)),
                    kC2 = _mm_set1_epi8(char(0xC2)), kCC = _mm_set1_epi8(char(0xCC)),
                    kCD = _mm_set1_epi8(char(0xCD)), kD2 = _mm_set1_epi8(char(0xD2));
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n));
      const unsigned ctrl = unsigned(_mm_movemask_epi8(
          _mm_or_si128(_mm_and_si128(_mm_cmplt_epi8(v, k20), _mm_cmpgt_epi8(v, kNeg)),
                       _mm_cmpeq_epi8(v, kDel))));
      const unsigned high = unsigned(_mm_movemask_epi8(v));
      const uint32_t left = max_chars - k;
      if ((ctrl | high) == 0 && left >= 16) {
        // Sixteen ASCII characters that fit: the step does not wait for the
        // bytes, so the next window is read at once.
        n += 16;
        k += 16;
        continue;
      }
      const unsigned stop = ctrl != 0 ? unsigned(__builtin_ctz(ctrl)) : 16;  // bytes before it
      const unsigned cont =
          unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, kTop), kCont)));
      const unsigned lead = unsigned(_mm_movemask_epi8(
          _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(v, kC2), _mm_cmplt_epi8(v, kCC)),
                       _mm_and_si128(_mm_cmpgt_epi8(v, kCD), _mm_cmplt_epi8(v, kD2)))));
      // The bytes before the first control byte, less a letter cut by it or by
      // the window's end. ASCII passes the same test as the letters do.
      const unsigned take = stop > 0 ? stop - ((lead >> (stop - 1)) & 1) : 0;
      const unsigned in_take = (1u << take) - 1;
      const unsigned allowed = box ? 0 : (lead | cont);
      // A lead byte just before byte `take` needs its continuation byte there.
      const unsigned lead_checked = ((2u << take) - 1) & 0xFFFF;
      if (take > 0 && ((allowed ^ high) & in_take) == 0 &&
          ((cont ^ (lead << 1)) & lead_checked) == 0) {
        uint32_t chars = take - Popcount16(cont & in_take);
        if (take == 16 && chars <= left) {  // the whole window, again a fixed step
          n += 16;
          k += chars;
          continue;
        }
        unsigned taken = take;
        if (chars > left) {
          // The margin falls inside the window: up to the start of the
          // character after the last one that fits, which each continuation
          // byte before it moves on by one.
          taken = left;
          for (unsigned c = cont & in_take; c != 0 && unsigned(__builtin_ctz(c)) <= taken;
               c &= c - 1)
            ++taken;
          chars = left;
        }
        n += taken;
        k += chars;
        continue;
      }
      uint32_t ascii = (ctrl | high) != 0 ? uint32_t(__builtin_ctz(ctrl | high)) : 16;
      if (ascii > left) ascii = left;
      if (ascii > 0) {
        n += ascii;
        k += ascii;
        continue;
      }
    }
#endif
    const uint8_t b = in[n];
    if (b < 0x7F) {
      if (b < 32 && char_class[b] != kPlain) break;
      ++n;
      ++k;
      continue;
    }
    const uint32_t len = box || b == 0x7F ? 0 : RunCharLength(in + n, limit - n);
    if (len == 0) break;
    n += len;
    ++k;
  }
  if (k == 0) return false;
  CopyRun(put_pos, in, n, kInputBlockSize - start, uint32_t(put_limit - put_pos));
  // The Esc check after each of the characters.
  uint32_t done = k, done_bytes = n;
  abort_request = 0;
  for (uint32_t j = pc::int16_quick_peeks_find_nothing(k) ? k : 0; j < k; ++j) {
    uint16_t code;
    if (pc::int16_peek_key_quick(&code)) {
      CheckEscapeKey();
      if (abort_request != 0) {
        done = j + 1;
        done_bytes = 0;
        for (uint32_t c = 0; c < done; ++c)
          done_bytes +=
              in[done_bytes] < 0x80 ? 1 : uint32_t(pc::utf8_sequence_length(in[done_bytes]));
        stop = true;
        break;
      }
    }
  }
  put_pos += done_bytes;
  in_pos = start + done_bytes;
  st.column = uint16_t(st.column + done);
  st.last_char = in[done_bytes - 1];
  st.blank_run = 0;
  st.after_line_end = 0;
  return true;
}

}  // namespace

void LineStart() {
  LayoutState& st = layout;
  text_hold = TextPos();  // the line that ends here can no longer change
  st.column = L;
  if (settings.trim_left_margin == 1) SkipBlanks();
  line_in_start = in_pos;
  line_began_here = true;
  if (put_limit - put_pos >= 2) {
    put_pos[0] = 13;
    put_pos[1] = 10;
    put_pos += 2;
  } else {
    PutByte(13);
    PutByte(10);
  }
  if (settings.body_lines != 0) {
    ++st.line_count;
    uint8_t mode = settings.print_mode;
    if (st.line_count >= settings.body_lines &&
        (mode != 0 || st.line_count >= settings.page_length)) {
      st.line_count = 1;
      want_page_end_mark = mode == 0 && st.last_char != 12;
      PageEnd();
    }
  }
  if (!range_done) {  // after a page range's last page nothing more is printed
    const bool numbers = settings.print_line_numbers == 1;
    const uint32_t want = L + (numbers ? kLineNumberWidth : 0);
    if (uint32_t(put_limit - put_pos) >= want) {
      if (L != 0) std::memset(put_pos, ' ', L);
      put_pos += L;
    } else {
      PutBlanks(L);
    }
    if (numbers) {
      // Five columns, leading zeros as blanks, and a blank. Numbers mostly go up
      // by one, so the last one's digits are counted on instead of divided out.
      // The six bytes are kept in a word (the first in its lowest byte): they
      // are counted on and stored in a register, never read back from bytes
      // just written.
      static uint16_t shown = 0;
      static uint64_t shown_text = 0x203020202020;  // "    0 "
      static_assert(std::endian::native == std::endian::little);
      const uint16_t v = st.line_number;
      uint64_t w = shown_text;
      if (v == uint16_t(shown + 1) && v != 0) {
        int shift = 32;  // the last digit
        while (((w >> shift) & 0xFF) == '9') {
          w -= uint64_t('9' - '0') << shift;
          shift -= 8;
        }
        w += uint64_t(((w >> shift) & 0xFF) == ' ' ? '1' - ' ' : 1) << shift;
      } else {
        char digits[8] = {' ', ' ', ' ', ' ', ' ', ' ', 0, 0};
        uint16_t n = v;
        for (int i = 4; i >= 0; --i) {
          digits[i] = char('0' + n % 10);
          n = uint16_t(n / 10);
        }
        for (int i = 0; i < 5 && digits[i] == '0'; ++i) digits[i] = ' ';
        std::memcpy(&w, digits, sizeof w);
      }
      shown = v;
      shown_text = w;
      if (uint32_t(put_limit - put_pos) >= uint32_t(kLineNumberWidth)) {
        std::memcpy(put_pos, &w, kLineNumberWidth);
        put_pos += kLineNumberWidth;
      } else {
        for (int i = 0; i < kLineNumberWidth; ++i) PutByte(uint8_t(w >> (8 * i)));
      }
      ++st.line_number;
    }
  }
  line_text_start = TextPos();
  text_hold = line_text_start;
}

void PageEnd() {
  uint8_t was_skipping = skipping;
  if (uint32_t(page_number) + 1 >= start_page) skipping = 0;
  if (page_range_print && last_page <= page_number) range_done = 1;
  ++page_number;
  ShowPageNumber();
  if (was_skipping && !skipping) {
    // The first printed page: the sheet already holds the header.
    if (settings.header_off == 0) layout.line_count = 6;
  } else if (!skipping) {
    SendFormFeed(want_page_end_mark);
  }
  layout.last_char = 12;
}

void WrapLine() {
  uint8_t c = wrap_char;
  uint32_t index = wrap_index;
  if (c == ' ') {  // a blank at the margin ends the line and is dropped
    LineStart();
    layout.wrapped = 1;
    StepEnd();
    return;
  }
  if (R >= kMinWrapMargin && R > L + 1) {
    // At most R - L - 1 stored characters are looked at; bytes that stored
    // nothing (CR, filtered bytes, dropped form feeds, trimmed blanks) are passed over.
    uint32_t lookback = uint32_t(R - L - 1);
    uint32_t lo = line_began_here ? line_in_start : 0;
    uint32_t seen = 0;
    bool limited = false;
    uint32_t end = TextPos();  // where the output of input byte j + 1 begins
    for (uint32_t j = index; j-- > lo;) {
      const uint8_t kind = wrap_kind[input_block[j]];
      uint32_t begin = (kind & kOwnStart) != 0 ? out_at[j] : end - 1;
      // A character of a UTF-8 text is stored (and, from 7Fh up, a break character).
      if ((kind & kKindMask) == kNotStored) {
        end = begin;
        continue;
      }
      if (seen == lookback) {
        // The look-back ends here, unless what is left before it stored nothing.
        for (uint32_t k = j + 1; k-- > lo && !limited;) {
          const uint8_t kc = char_class[input_block[k]];
          limited = kc == kPlain || kc == kTab || kc == kUtf8;
        }
        break;
      }
      ++seen;
      uint32_t cut;
      if ((kind & kKindMask) == kStored) {
        end = begin;
        continue;
      }
      if ((kind & kKindMask) == kBlank) {
        cut = begin;  // the blank (or the tab with all its blanks) is dropped
      } else {
        cut = end;  // the line ends after the break character
      }
      TruncateText(cut);
      in_pos = j + 1;  // what follows the break is formatted again on the new line
      LineStart();
      layout.wrapped = 1;
      StepEnd();
      return;
    }
    if (!line_began_here && !limited) {
      // Back at the block's start without a break: the line runs on.
      layout.column = uint16_t(L + 1 + seen);
      if (wrap_len != 0) {
        for (uint32_t k = 0; k < wrap_len; ++k) PutByte(wrap_bytes[k]);
        layout.column = uint16_t(layout.column + wrap_width - 1);
      } else {
        PutByte(c);
      }
      StepEnd();
      return;
    }
  }
  // The line ends at the margin and the character begins the next one.
  in_pos = index;
  wrap_moved = true;
  LineStart();
  layout.wrapped = 1;
  StepEnd();
}

void MarginsInForce(uint16_t* left, uint16_t* right) {
  const bool compress = settings.use_compress == 1;
  const uint16_t l = compress ? settings.compress_left_margin : settings.left_margin;
  uint16_t r = compress ? settings.compress_right_margin : settings.right_margin;
  if (r != 0 && settings.print_line_numbers == 1)
    r = r > kLineNumberWidth ? uint16_t(r - kLineNumberWidth) : 0;
  if (r != 0 && r <= l) r = 0;  // a margin that leaves no room is no margin
  *left = l;
  *right = r;
}

void FinishText() {
  if (held_len == 0) return;
  block_length = 0;
  FormatBlock();
}

void FormatBlock() {
  LayoutState& st = layout;
  BuildTables();
  MarginsInForce(&L, &R);
  st.left_in_force = L;
  st.right_in_force = R;

  BeginTextBlock();
  in_pos = 0;
  in_end = block_length;
  line_in_start = 0;
  line_began_here = false;
  line_text_start = 0;
  stop = false;
  if (st.first_line_pending || !text_utf8) held_len = 0;  // a new copy, or a text of bytes

  // A block of no bytes (after the last one) only prints what is held.
  while ((in_pos < in_end || (in_end == 0 && held_len != 0)) && !stop) {
    if ((range_done | skipping | st.first_line_pending) != 0 || held_len != 0) {
      if (range_done) break;
      if (skipping) DiscardText();
      if (st.first_line_pending) {
        st.first_line_pending = 0;
        LineStart();
        if (in_pos >= in_end || range_done) break;  // a range may end at the first line start
      }
      if (held_len != 0) {
        HeldChar();
        continue;
      }
    }
    uint32_t index = in_pos;
    uint8_t c = input_block[index];
    uint8_t cls = char_class[c];
    bool ran = false;
    if (layout_runs && (R == 0 || st.column <= R)) {
      if (!text_utf8 && cls == kPlain) {
        PlainRun();
        ran = true;
      } else if (text_utf8 && (cls == kPlain || cls == kUtf8)) {
        ran = PlainRunUtf8();
      }
    }
    if (ran) {
      // A run mostly ends at its line's end: the line feed is taken here, by
      // a test of its own that learns what follows a run.
      if (!stop && !skipping && in_pos < in_end && input_block[in_pos] == '\n') {
        const uint32_t lf = in_pos;
        in_pos = lf + 1;
        LineFeed(lf);
      }
      continue;
    }
    out_at[index] = TextPos();
    in_pos = index + 1;
    switch (cls) {
      case kCarriageReturn:
        break;
      case kFiltered:
        st.last_char = c;
        break;
      case kFormFeed:
        st.last_char = 12;
        if (settings.print_mode != 0) break;
        st.line_count = settings.page_length;
        LineStart();
        st.last_char = 12;
        StepEnd();
        break;
      case kTab:
        for (;;) {
          uint32_t n = kTabWidth - (uint16_t(st.column - L) % kTabWidth);
          st.last_char = ' ';
          st.blank_run = 0;
          st.after_line_end = 0;
          if ((R == 0 || st.column + n <= R) && put_limit - put_pos >= 16) {
            // The common case: the blanks and the blank stored after them (at
            // most nine) fit; sixteen are written, those past the end are spare.
            std::memcpy(put_pos, "                ", 16);
            put_pos += n + 1;
            st.column = uint16_t(st.column + n);
            StepEnd();
            // Indents are mostly several tabs: the next one is taken here.
            if (stop || skipping || !layout_runs || in_pos >= in_end || input_block[in_pos] != 9)
              break;
            index = in_pos;
            out_at[index] = TextPos();
            in_pos = index + 1;
            continue;
          }
          PutBlanks(n);
          st.column = uint16_t(st.column + n);
          StoreChar(' ', index);
          break;
        }
        break;
      case kLineFeed:
        LineFeed(index);
        break;
      case kUtf8:
        Utf8Char(index);
        break;
      default:
        st.last_char = c;
        st.blank_run = 0;
        st.after_line_end = 0;
        StoreChar(c, index);
        break;
    }
  }

  for (int k = block_length >= 3 ? block_length - 3 : 0; k < block_length; ++k) {
    if (input_block[k] == 12) st.last_char = 12;
  }
  if (skipping || counting_only) {
    DiscardText();
    EndTextBlock();
  } else {
    WriteTextBlock(uint16_t(put_pos - text_buffer));
  }
}
