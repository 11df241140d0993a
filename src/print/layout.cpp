// The text layout engine: turns the bytes of an input block into printer
// output in the text buffer, one byte at a time and each byte once.
#include "print/layout.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "print/header.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "screen/screen_writer.h"
#include "state/program_state.h"
#include "state/settings_record.h"

uint8_t input_block[kInputBlockSize]{};
uint16_t block_length{};
uint8_t range_done{};
LayoutState layout{};

namespace {

// How the engine treats each byte value; rebuilt when the filter or the box
// characters change.
enum : uint8_t { kPlain, kCarriageReturn, kTab, kLineFeed, kFormFeed, kFiltered };
uint8_t char_class[256];
uint8_t printed_as[256];  // the byte printed for each code (box characters translated)
struct TableKey {
  uint8_t filter, box_mode, box_user[12];
  bool operator==(const TableKey&) const = default;
};
TableKey table_key;
bool tables_built = false;

void BuildTables() {
  TableKey key{settings.filter_on, settings.box_chars_mode, {}};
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
    }
    char_class[c] = cls;
    printed_as[c] = TranslateBoxChar(uint8_t(c));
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

// Step 10 of every character that ends normally.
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
    uint32_t lo = line_text_start > text_base ? line_text_start : text_base;
    while (TextPos() > lo && (put_pos[-1] == ' ' || put_pos[-1] == '\t')) --put_pos;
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
    WrapLine();
    return;
  }
  PutByte(t);
  StepEnd();
}

// The length of the run of ordinary characters at in[0..limit), in[0] being one.
uint32_t PlainLength(const uint8_t* in, uint32_t limit) {
  uint32_t n = 1;
  while (n < limit) {
#if defined(__SSE2__)
    // Sixteen at a time while none is a control character (every byte from 32
    // up is ordinary).
    const __m128i k31 = _mm_set1_epi8(31);
    while (n + 16 <= limit) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n));
      __m128i ctrl = _mm_cmpeq_epi8(_mm_max_epu8(v, k31), k31);
      if (_mm_movemask_epi8(ctrl) != 0) break;
      n += 16;
    }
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
  uint32_t room = TextRoom(limit);
  if (room < limit) limit = room;
  const uint8_t* in = input_block + start;
  uint32_t n = PlainLength(in, limit);
  uint8_t* out = put_pos;
  if (settings.box_chars_mode == 1) {
    for (uint32_t k = 0; k < n; ++k) out[k] = printed_as[in[k]];
  } else {
    std::memcpy(out, in, n);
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

}  // namespace

void LineStart() {
  LayoutState& st = layout;
  text_hold = TextPos();  // the line that ends here can no longer change
  st.column = L;
  if (settings.trim_left_margin == 1) SkipBlanks();
  line_in_start = in_pos;
  line_began_here = true;
  PutByte(13);
  PutByte(10);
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
    PutBlanks(L);
    if (settings.print_line_numbers == 1) {
      // Five columns, leading zeros as blanks, and a blank. Numbers mostly go up
      // by one, so the last one's digits are counted on instead of divided out.
      static uint16_t shown = 0;
      static char digits[6] = {' ', ' ', ' ', ' ', '0', ' '};
      const uint16_t v = st.line_number;
      if (v == uint16_t(shown + 1) && v != 0) {
        int i = 4;
        while (digits[i] == '9') digits[i--] = '0';
        digits[i] = digits[i] == ' ' ? '1' : char(digits[i] + 1);
      } else {
        uint16_t n = v;
        for (int i = 4; i >= 0; --i) {
          digits[i] = char('0' + n % 10);
          n = uint16_t(n / 10);
        }
        for (int i = 0; i < 5 && digits[i] == '0'; ++i) digits[i] = ' ';
      }
      shown = v;
      for (char d : digits) PutByte(uint8_t(d));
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
      uint8_t b = input_block[j];
      uint8_t cls = char_class[b];
      uint32_t begin = cls == kPlain ? end - 1 : out_at[j];
      if (cls != kPlain && cls != kTab) {
        end = begin;
        continue;
      }
      if (seen == lookback) {
        // The look-back ends here, unless what is left before it stored nothing.
        for (uint32_t k = j + 1; k-- > lo && !limited;) {
          limited = char_class[input_block[k]] == kPlain || char_class[input_block[k]] == kTab;
        }
        break;
      }
      ++seen;
      uint32_t cut;
      if (b == ' ' || b == '\t') {
        cut = begin;  // the blank (or the tab with all its blanks) is dropped
      } else if (b == ',' || b == '.' || b == '-' || b == '_' || b >= 0x7B) {
        cut = end;  // the line ends after the break character
      } else {
        end = begin;
        continue;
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
      PutByte(c);
      StepEnd();
      return;
    }
  }
  // The line ends at the margin and the character begins the next one.
  in_pos = index;
  LineStart();
  layout.wrapped = 1;
  StepEnd();
}

void FormatBlock() {
  LayoutState& st = layout;
  BuildTables();
  bool compress = settings.use_compress == 1;
  L = compress ? settings.compress_left_margin : settings.left_margin;
  uint16_t right = compress ? settings.compress_right_margin : settings.right_margin;
  R = right;
  if (right != 0 && settings.print_line_numbers == 1) R = right > 6 ? uint16_t(right - 6) : 0;
  if (R != 0 && R <= L) R = 0;  // a margin that leaves no room is no margin
  st.left_in_force = L;
  st.right_in_force = R;

  BeginTextBlock();
  in_pos = 0;
  in_end = block_length;
  line_in_start = 0;
  line_began_here = false;
  line_text_start = 0;
  stop = false;

  while (in_pos < in_end && !stop) {
    if (range_done) break;
    if (skipping) DiscardText();
    if (st.first_line_pending) {
      st.first_line_pending = 0;
      LineStart();
      if (in_pos >= in_end || range_done) break;  // a range may end at the first line start
    }
    uint32_t index = in_pos;
    uint8_t c = input_block[index];
    uint8_t cls = char_class[c];
    if (cls == kPlain && (R == 0 || st.column <= R)) {
      PlainRun();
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
      case kTab: {
        uint32_t n = kTabWidth - (uint16_t(st.column - L) % kTabWidth);
        PutBlanks(n);
        st.column = uint16_t(st.column + n);
        st.last_char = ' ';
        st.blank_run = 0;
        st.after_line_end = 0;
        StoreChar(' ', index);
        break;
      }
      case kLineFeed:
        LineFeed(index);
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
