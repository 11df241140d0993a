// Finding a typed text in bytes. The scan looks at two positions of the text
// whose bytes are rare in ordinary text (with their other-case forms when case
// does not count), 32 candidate starts at a time with AVX2 (16 with SSE2), and
// checks the few starts that pass the filter byte by byte or character by
// character. A text whose every byte is common (or a text where most lines
// hold nearly the needle) still runs at the filter's speed plus the checks.
#include "platform/text_find.h"

#include <cstring>

#include "platform/cp437.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUIL_FIND_X86 1
#endif

namespace pc {

namespace {

size_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Even code points are capitals, the odd one after each its small letter.
char32_t even_pair(char32_t c) { return (c & 1) ? c : c + 1; }
char32_t odd_pair(char32_t c) { return (c & 1) ? c + 1 : c; }

// Covers 0x180 to 0x24F, where runs of neighbouring pairs mix with letters whose small form lies
// elsewhere. Parity settles the regular runs first; the table holds the other pairs. Digraphs with
// a title-case form have two rows, so 0x1C4 and 0x1C5 both give 0x1C6. A character found in
// neither is returned unchanged.
char32_t latin_b_lower(char32_t c) {
  struct Pair {
    char16_t upper, lower;
  };
  static constexpr Pair kPairs[] = {
      {0x181, 0x253}, {0x182, 0x183}, {0x184, 0x185}, {0x186, 0x254}, {0x187, 0x188},
      {0x189, 0x256}, {0x18A, 0x257}, {0x18B, 0x18C}, {0x18E, 0x1DD}, {0x18F, 0x259},
      {0x190, 0x25B}, {0x191, 0x192}, {0x193, 0x260}, {0x194, 0x263}, {0x196, 0x269},
      {0x197, 0x268}, {0x198, 0x199}, {0x19C, 0x26F}, {0x19D, 0x272}, {0x19F, 0x275},
      {0x1A0, 0x1A1}, {0x1A2, 0x1A3}, {0x1A4, 0x1A5}, {0x1A6, 0x280}, {0x1A7, 0x1A8},
      {0x1A9, 0x283}, {0x1AC, 0x1AD}, {0x1AE, 0x288}, {0x1AF, 0x1B0}, {0x1B1, 0x28A},
      {0x1B2, 0x28B}, {0x1B3, 0x1B4}, {0x1B5, 0x1B6}, {0x1B7, 0x292}, {0x1B8, 0x1B9},
      {0x1BC, 0x1BD}, {0x1C4, 0x1C6}, {0x1C5, 0x1C6}, {0x1C7, 0x1C9}, {0x1C8, 0x1C9},
      {0x1CA, 0x1CC}, {0x1CB, 0x1CC}, {0x1F1, 0x1F3}, {0x1F2, 0x1F3}, {0x1F4, 0x1F5},
      {0x1F6, 0x195}, {0x1F7, 0x1BF}, {0x220, 0x19E}, {0x23B, 0x23C}, {0x23D, 0x19A},
      {0x241, 0x242}, {0x243, 0x180}, {0x244, 0x289}, {0x245, 0x28C},
  };
  if (c >= 0x1CD && c <= 0x1DC) return odd_pair(c);
  if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
      (c >= 0x246 && c <= 0x24F))
    return even_pair(c);
  for (const Pair& p : kPairs)
    if (p.upper == c) return p.lower;
  return c;
}

// Each range has its own distance: 0x391 + 32 is 0x3B1, 0x388 + 37 is 0x3AD, 0x38E + 63 is 0x3CD,
// 0x3FD - 130 is 0x37B. 0x3A2 is left out because no letter is assigned there. The switch takes
// the single pairs that fit no range.
char32_t greek_lower(char32_t c) {
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x3FD && c <= 0x3FF) return c - 130;
  if ((c >= 0x3D8 && c <= 0x3EF) || c == 0x370 || c == 0x372) return even_pair(c);
  switch (c) {
    case 0x376:
      return 0x377;
    case 0x37F:
      return 0x3F3;
    case 0x386:
      return 0x3AC;
    case 0x38C:
      return 0x3CC;
    case 0x3CF:
      return 0x3D7;
    case 0x3F4:
      return 0x3B8;
    case 0x3F7:
      return 0x3F8;
    case 0x3F9:
      return 0x3F2;
    case 0x3FA:
      return 0x3FB;
    default:
      return c;
  }
}

// The caller passes 0x400 to 0x52F, so the first two tests need no lower bound: 0x401 + 80 is
// 0x451, 0x410 + 32 is 0x430. Small letters from 0x430 to 0x45F reach the end unchanged. 0x4C0
// pairs with 0x4CF, which leaves the run between them with odd capitals.
char32_t cyrillic_lower(char32_t c) {
  if (c <= 0x40F) return c + 80;
  if (c <= 0x42F) return c + 32;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || c >= 0x4D0) return even_pair(c);
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return odd_pair(c);
  return c;
}

// The first switch takes rows of 16 where capitals sit 8 above their small letters: 0x1F08 gives
// 0x1F00. Rows 0x1F1 and 0x1F4 have six capitals, and row 0x1F5 has them only at odd places, so
// 0x1F59 gives 0x1F51 and 0x1F5A stays. The second switch takes the last rows, where a small
// letter may lie in row 0x1F7: 0x1FBA gives 0x1F70.
char32_t greek_extended_lower(char32_t c) {
  const char32_t low = c & 0xF;
  switch (c >> 4) {
    case 0x1F0:
    case 0x1F2:
    case 0x1F3:
    case 0x1F6:
    case 0x1F8:
    case 0x1F9:
    case 0x1FA:
      return low >= 8 ? c - 8 : c;
    case 0x1F1:
    case 0x1F4:
      return low >= 8 && low <= 0xD ? c - 8 : c;
    case 0x1F5:
      return low >= 9 && (low & 1) ? c - 8 : c;
    default:
      break;
  }
  switch (c) {
    case 0x1FB8:
    case 0x1FB9:
    case 0x1FD8:
    case 0x1FD9:
    case 0x1FE8:
    case 0x1FE9:
      return c - 8;
    case 0x1FBA:
    case 0x1FBB:
      return c - 0x1FBA + 0x1F70;
    case 0x1FC8:
    case 0x1FC9:
    case 0x1FCA:
    case 0x1FCB:
      return c - 0x1FC8 + 0x1F72;
    case 0x1FDA:
    case 0x1FDB:
      return c - 0x1FDA + 0x1F76;
    case 0x1FEA:
    case 0x1FEB:
      return c - 0x1FEA + 0x1F7A;
    case 0x1FF8:
    case 0x1FF9:
      return c - 0x1FF8 + 0x1F78;
    case 0x1FFA:
    case 0x1FFB:
      return c - 0x1FFA + 0x1F7C;
    case 0x1FBC:
      return 0x1FB3;
    case 0x1FCC:
      return 0x1FC3;
    case 0x1FEC:
      return 0x1FE5;
    case 0x1FFC:
      return 0x1FF3;
    default:
      return c;
  }
}

char32_t simple_lower(char32_t c) {
  char32_t l = c;
  if (c < 0x80) {
    l = c >= 'A' && c <= 'Z' ? c + 32 : c;
  } else if (c < 0x100) {
    l = c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 32 : c;
  } else if (c < 0x180) {
    if (c == 0x178) {
      l = 0xFF;
    } else if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
      l = c;  // dotted and dotless i, kra, n preceded by apostrophe, long s: no pair here
    } else if ((c >= 0x139 && c <= 0x148) || c >= 0x179) {
      // Parity flips in two stretches of this block: 0x139 to 0x148 and 0x179 to 0x17E have odd
      // capitals, the other pairs even ones.
      l = odd_pair(c);
    } else {
      l = even_pair(c);
    }
  } else if (c < 0x250) {
    l = latin_b_lower(c);
  } else if (c >= 0x370 && c < 0x400) {
    l = greek_lower(c);
  } else if (c >= 0x400 && c < 0x530) {
    l = cyrillic_lower(c);
  } else if (c >= 0x1E00 && c < 0x1F00) {
    l = (c <= 0x1E95 || c >= 0x1EA0) ? even_pair(c) : c;
  } else if (c >= 0x1F00 && c < 0x2000) {
    l = greek_extended_lower(c);
  }
  // Only pairs of one UTF-8 length: a match is then as long as the text.
  return utf8_len(l) == utf8_len(c) ? l : c;
}

// The characters that fold to fold_char(c): c itself and, among the scripts
// folded, every letter with the same lower case.
size_t fold_variants(char32_t c, char32_t* out, size_t room) {
  // c and its fold are stored first; further forms are dropped once out is full, and the result
  // counts only what was stored. For 0x3C3 the forms are 0x3C3, 0x3A3 and 0x3C2.
  const char32_t f = fold_char(c);
  size_t n = 0;
  auto add = [&](char32_t x) {
    for (size_t i = 0; i < n; ++i)
      if (out[i] == x) return;
    if (n < room) out[n++] = x;
  };
  add(c);
  add(f);
  static constexpr char32_t kRanges[][2] = {
      {0x41, 0x5A}, {0xC0, 0x24F}, {0x370, 0x52F}, {0x1E00, 0x1FFF}};
  // The scan tries 1,386 code points per character, so it is skipped for a character outside the
  // folded blocks, which can only match itself.
  if (f != c || f < 0x80 || (f >= 0xC0 && f < 0x530) || (f >= 0x1E00 && f < 0x2000)) {
    for (const auto& r : kRanges)
      for (char32_t x = r[0]; x <= r[1]; ++x)
        if (fold_char(x) == f) add(x);
  }
  return n;
}

// How common each byte is in ordinary text, prose and code, Latin and UTF-8
// alike (bigger is more common); the filter takes the text's rarest bytes.
struct ByteFrequency {
  uint8_t of[256];
  ByteFrequency() {
    for (int b = 0; b < 256; ++b) of[b] = 2;
    const char* order = "etaoinsrhldcumfwgypbvkxjqz";
    for (int i = 0; order[i]; ++i) {
      // A step of 8 per rank: e gets 220 and z 20, their capitals 40 and 7. Bytes not named in
      // this constructor keep 2 and so count as the rarest.
      const int common = 220 - i * 8;
      of[uint8_t(order[i])] = uint8_t(common);
      of[uint8_t(order[i] - 32)] = uint8_t(common / 6 + 4);
    }
    for (int d = '0'; d <= '9'; ++d) of[d] = 40;
    of[uint8_t(' ')] = 255;
    of[uint8_t('\n')] = 70;
    of[uint8_t('\t')] = 30;
    of[uint8_t('\r')] = 20;
    for (const char* p = ".,-_()\"'/:=;*<>{}[]"; *p; ++p) of[uint8_t(*p)] = 25;
    for (int b = 0x80; b < 0xC0; ++b) of[b] = 40;    // continuation bytes
    of[0xC3] = 60;                                   // Latin-1 letters
    of[0xD0] = of[0xD1] = of[0xCE] = of[0xCF] = 90;  // Cyrillic, Greek
    of[0xC2] = of[0xC4] = of[0xC5] = of[0xE2] = 25;
  }
};
const ByteFrequency kFrequency;

uint8_t fold437[256];
// Fills fold437 during static initialisation, which has to be over before a text is prepared or
// searched for. A byte is lowered through Unicode and back: 0x80 goes by way of 0xC7 and 0xE7 to
// 0x87. When the lower case is not in the code page, the byte folds to itself. Bytes under 0x20
// are left alone.
bool kFold437Ready = [] {
  for (int b = 0; b < 256; ++b) {
    uint8_t f = uint8_t(b);
    const char32_t c = fold_char(kCp437ToUnicode[b]);
    if (b >= 0x20 && c != kCp437ToUnicode[b] && !unicode_to_cp437(c, &f)) f = uint8_t(b);
    fold437[b] = f;
  }
  return true;
}();

enum Mode { kExact, kFold437, kFoldUtf8 };

Mode mode_of(const FindNeedle& n) { return n.exact ? kExact : n.utf8 ? kFoldUtf8 : kFold437; }

// Settles one candidate start: the filter looks at two bytes only, so each hit has to pass here. p
// needs n.len readable bytes, which the finders provide by bounding the starts. With the mode as a
// template argument, the test for it stays out of the scan loops.
template <int M>
inline bool matches(const FindNeedle& n, const uint8_t* p) {
  if constexpr (M == kExact) {
    return std::memcmp(p, n.bytes, n.len) == 0;
  } else if constexpr (M == kFold437) {
    for (uint32_t i = 0; i < n.len; ++i)
      if (fold437[p[i]] != n.bytes[i]) return false;
    return true;
  } else {
    // Characters folded compare equal; each is as long as the text's.
    const uint8_t* q = p;
    for (uint32_t k = 0; k < n.char_count; ++k) {
      const uint8_t len = n.char_len[k];
      if (len == 1) {
        // fold437 is indexed by code page bytes; under 0x80 these are ASCII, but a higher byte of
        // UTF-8 would be taken for another character.
        if (*q >= 0x80 || fold437[*q] != n.chars[k]) return false;  // ASCII folds alike
      } else {
        char32_t c;
        // The decode has to use exactly len bytes, which rejects a character of another length and
        // keeps q in step with the text.
        if (utf8_decode(reinterpret_cast<const char*>(q), len, &c) != len) return false;
        if (fold_char(c) != n.chars[k]) return false;
      }
      q += len;
    }
    return true;
  }
}

// Starts in [from, last] (inclusive) that pass the filter, in order, one at a
// time; the scalar path for short stretches and hosts without vectors.
template <int M>
size_t scalar_forward(const FindNeedle& n, const uint8_t* buf, size_t from, size_t last) {
  const uint8_t* a = n.accept[0];
  const uint8_t* b = n.accept[1];
  // pos is below n.len and last is at most size - n.len, so p + pos stays inside the buffer. The
  // table look-ups come first since matches costs more.
  for (size_t p = from; p <= last; ++p)
    if (a[buf[p + n.pos[0]]] && b[buf[p + n.pos[1]]] && matches<M>(n, buf + p)) return p;
  return kFindNone;
}

template <int M>
size_t scalar_backward(const FindNeedle& n, const uint8_t* buf, size_t from, size_t end) {
  const uint8_t* a = n.accept[0];
  const uint8_t* b = n.accept[1];
  // end is one past the last start, unlike last above. Stepping down before the test lets p reach
  // 0 without wrapping.
  for (size_t p = end; p > from;) {
    --p;
    if (a[buf[p + n.pos[0]]] && b[buf[p + n.pos[1]]] && matches<M>(n, buf + p)) return p;
  }
  return kFindNone;
}

#ifdef QUIL_FIND_X86
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// The filter over W candidate starts from p: bit i set when start p + i has
// one of the bytes of each filter position. The same loops serve AVX2 (32
// starts a step) and SSE2 (16), each compiled for its own instructions.
#define QUIL_FIND_SCANS(NAME, TARGET, W, VEC, LOAD, SET1, EQ, OR, AND, MASK)            \
  TARGET inline uint32_t NAME##_filter(const FindNeedle& n, const uint8_t* p) {         \
    const VEC x = LOAD(reinterpret_cast<const VEC*>(p + n.pos[0]));                     \
    const VEC y = LOAD(reinterpret_cast<const VEC*>(p + n.pos[1]));                     \
    VEC mx = EQ(x, SET1(char(n.set[0][0])));                                            \
    VEC my = EQ(y, SET1(char(n.set[1][0])));                                            \
    for (int i = 1; i < n.set_len[0]; ++i) mx = OR(mx, EQ(x, SET1(char(n.set[0][i])))); \
    for (int i = 1; i < n.set_len[1]; ++i) my = OR(my, EQ(y, SET1(char(n.set[1][i])))); \
    return uint32_t(MASK(AND(mx, my)));                                                 \
  }                                                                                     \
  template <int M>                                                                      \
  TARGET size_t NAME##_forward(const FindNeedle& n, const uint8_t* buf, size_t from,    \
                               size_t last) {                                           \
    size_t p = from;                                                                    \
    for (; p + W - 1 <= last; p += W) {                                                 \
      for (uint32_t bits = NAME##_filter(n, buf + p); bits != 0; bits &= bits - 1) {    \
        const size_t at = p + size_t(__builtin_ctz(bits));                              \
        if (matches<M>(n, buf + at)) return at;                                         \
      }                                                                                 \
    }                                                                                   \
    return p <= last ? scalar_forward<M>(n, buf, p, last) : kFindNone;                  \
  }                                                                                     \
  template <int M>                                                                      \
  TARGET size_t NAME##_backward(const FindNeedle& n, const uint8_t* buf, size_t from,   \
                                size_t end) {                                           \
    size_t hi = end;                                                                    \
    for (; hi >= from + W; hi -= W) {                                                   \
      const size_t p = hi - W;                                                          \
      for (uint32_t bits = NAME##_filter(n, buf + p); bits != 0;) {                     \
        const int i = 31 - __builtin_clz(bits);                                         \
        if (matches<M>(n, buf + p + size_t(i))) return p + size_t(i);                   \
        bits &= ~(1u << i);                                                             \
      }                                                                                 \
    }                                                                                   \
    return scalar_backward<M>(n, buf, from, hi);                                        \
  }

// The forward scan takes whole blocks of W starts and tries set bits from the lowest; what is left
// goes to the scalar loop. With W 32, from 0 and last 40, the block covers 0 to 31 and the loop 32
// to 40. Backward blocks are cut from the top and tried from the highest bit: end 40 gives 8 to
// 39, then 0 to 7. A load ends at p + W - 1 + pos, which the block bound keeps inside the buffer.
QUIL_FIND_SCANS(avx2, __attribute__((target("avx2"))), 32, __m256i, _mm256_loadu_si256,
                _mm256_set1_epi8, _mm256_cmpeq_epi8, _mm256_or_si256, _mm256_and_si256,
                _mm256_movemask_epi8)
QUIL_FIND_SCANS(sse2, , 16, __m128i, _mm_loadu_si128, _mm_set1_epi8, _mm_cmpeq_epi8, _mm_or_si128,
                _mm_and_si128, _mm_movemask_epi8)
#undef QUIL_FIND_SCANS
#endif

// A position with more forms than the filter holds passes every byte: then
// only the scalar path, which reads accept[], filters.
bool vector_filter(const FindNeedle& n) { return n.set_len[0] != 0 && n.set_len[1] != 0; }

template <int M>
size_t forward(const FindNeedle& n, const uint8_t* buf, size_t from, size_t last) {
#ifdef QUIL_FIND_X86
  if (!vector_filter(n)) return scalar_forward<M>(n, buf, from, last);
  if (has_avx2()) return avx2_forward<M>(n, buf, from, last);
  return sse2_forward<M>(n, buf, from, last);
#else
  return scalar_forward<M>(n, buf, from, last);
#endif
}

template <int M>
size_t backward(const FindNeedle& n, const uint8_t* buf, size_t from, size_t end) {
#ifdef QUIL_FIND_X86
  if (!vector_filter(n)) return scalar_backward<M>(n, buf, from, end);
  if (has_avx2()) return avx2_backward<M>(n, buf, from, end);
  return sse2_backward<M>(n, buf, from, end);
#else
  return scalar_backward<M>(n, buf, from, end);
#endif
}

// The bytes a match may hold at each position of the text.
struct PositionSets {
  uint8_t set[kFindMaxBytes][kFindVariants];
  uint8_t len[kFindMaxBytes];  // 0: more variants than the filter takes
};

// Needs len set to 1 or more beforehand. Zero is sticky: once a position has overflowed, no later
// byte may turn it back into a short list, which would make the filter drop real matches.
void add_byte(PositionSets& s, uint32_t at, uint8_t b) {
  if (s.len[at] == 0) return;
  for (int i = 0; i < s.len[at]; ++i)
    if (s.set[at][i] == b) return;
  if (s.len[at] == kFindVariants) {
    s.len[at] = 0;
    return;
  }
  s.set[at][s.len[at]++] = b;
}

// Picks the two rarest positions for the filter, the second preferably with
// other bytes than the first (one position twice for a one-byte text).
void choose_filter(FindNeedle* n, PositionSets& s) {
  // Sums the frequencies of the bytes accepted at a position. In "size" without regard to case, z
  // scores 20 + 7 = 27, s 172 + 32 = 204, i 223 and e 260. An overflowed position gets 1 << 20,
  // above any sum of distinct bytes (at most 256 * 255), so it ranks last.
  auto score = [&](uint32_t at) {
    if (s.len[at] == 0) return 1 << 20;
    int sum = 0;
    for (int i = 0; i < s.len[at]; ++i) sum += kFrequency.of[s.set[at][i]];
    return sum;
  };
  uint32_t best = 0;
  for (uint32_t i = 1; i < n->len; ++i)
    if (score(i) < score(best)) best = i;
  auto same_as_best = [&](uint32_t i) {
    return s.len[i] == s.len[best] && std::memcmp(s.set[i], s.set[best], s.len[i]) == 0;
  };
  uint32_t second = best;
  for (uint32_t i = 0; i < n->len; ++i) {
    if (i == best) continue;
    if (second == best) {
      second = i;
      continue;
    }
    // A position with other bytes than best wins over one with the same bytes, whatever the
    // scores; between two of one kind the lower score wins. "size" gives z and s; "zzo" gives z
    // and o.
    const bool a = same_as_best(i), b = same_as_best(second);
    if (a != b ? !a : score(i) < score(second)) second = i;
  }
  const uint32_t at[2] = {best, second};
  for (int k = 0; k < 2; ++k) {
    n->pos[k] = at[k];
    std::memset(n->accept[k], 0, sizeof n->accept[k]);
    if (s.len[at[k]] == 0) {  // too many forms: every byte passes, the check decides
      for (int b = 0; b < 256; ++b) n->accept[k][b] = true;
      n->set_len[k] = 0;
      continue;
    }
    // The vector scans read set and set_len, the scalar ones accept; both must describe the same
    // bytes, or the two paths would find different matches.
    n->set_len[k] = s.len[at[k]];
    std::memcpy(n->set[k], s.set[at[k]], kFindVariants);
    for (int i = 0; i < s.len[at[k]]; ++i) n->accept[k][s.set[at[k]][i]] = true;
  }
}

}  // namespace

// Final sigma folds to 0x3C3 here and not in simple_lower, so that it matches the other sigmas
// without counting as a capital in is_capital.
char32_t fold_char(char32_t c) { return c == 0x3C2 ? 0x3C3 : simple_lower(c); }

bool is_capital(char32_t c) { return simple_lower(c) != c; }

uint8_t fold_cp437(uint8_t b) { return fold437[b]; }

// Turns the typed characters into what the scans read: the bytes to compare, the folded characters
// with their lengths, and through choose_filter the two filter positions. A capital makes the
// search exact; without one, case does not count.
void find_prepare(const char32_t* chars, size_t n, bool utf8, FindNeedle* out) {
  FindNeedle& d = *out;
  d.len = 0;
  d.char_count = 0;
  d.utf8 = utf8;
  d.exact = false;
  if (n > size_t(kFindMaxChars)) n = kFindMaxChars;
  // Looked for before encoding starts, since the form of the earlier characters depends on it: in
  // "abC" the a must not accept A.
  for (size_t i = 0; i < n; ++i)
    if (is_capital(chars[i])) d.exact = true;
  // Static, so it is shared between calls; two threads may not prepare a text at the same time.
  static PositionSets sets;
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = chars[i];
    if (c == 0) return;
    if (!utf8) {
      uint8_t b;
      if (!unicode_to_cp437(c, &b)) {
        d.len = 0;  // the code page lacks it: nothing can match
        return;
      }
      const uint32_t at = d.len++;
      sets.len[at] = 1;
      sets.set[at][0] = b;
      if (!d.exact) {
        d.bytes[at] = fold437[b];
        sets.len[at] = 1;
        sets.set[at][0] = fold437[b];
        // Collects the bytes that fold alike: for 0x87 these include 0x80, its capital.
        for (int x = 0; x < 256; ++x)
          if (fold437[x] == fold437[b]) add_byte(sets, at, uint8_t(x));
      } else {
        d.bytes[at] = b;
      }
      continue;
    }
    const char32_t f = d.exact ? c : fold_char(c);
    std::string enc;
    append_utf8(&enc, f);
    const uint32_t at = d.len;
    std::memcpy(d.bytes + at, enc.data(), enc.size());
    d.len += uint32_t(enc.size());
    d.chars[d.char_count] = f;
    d.char_len[d.char_count++] = uint8_t(enc.size());
    for (size_t j = 0; j < enc.size(); ++j) {
      sets.len[at + j] = 1;
      sets.set[at + j][0] = uint8_t(enc[j]);
    }
    if (d.exact) continue;
    char32_t forms[8];
    const size_t count = fold_variants(c, forms, 8);
    // Forms are merged byte by byte: 0x440 is D1 80 and 0x420 is D0 A0, so the position sets
    // become D1, D0 and 80, A0. The filter then also lets through D1 A0, which is 0x460; matches
    // turns that down.
    for (size_t v = 0; v < count; ++v) {
      std::string e;
      append_utf8(&e, forms[v]);
      if (e.size() != enc.size()) continue;
      for (size_t j = 0; j < e.size(); ++j) add_byte(sets, uint32_t(at + j), uint8_t(e[j]));
    }
  }
  if (d.len > 0) choose_filter(&d, sets);
}

// Checks one place without the filter or a bounds test; the caller provides n.len readable bytes
// at p.
bool find_match_at(const FindNeedle& n, const uint8_t* p) {
  switch (mode_of(n)) {
    case kExact:
      return matches<kExact>(n, p);
    case kFold437:
      return matches<kFold437>(n, p);
    default:
      return matches<kFoldUtf8>(n, p);
  }
}

size_t find_forward(const FindNeedle& n, const uint8_t* buf, size_t size, size_t from) {
  // size < n.len is tested before the subtraction, which would wrap. With size 10 and length 3 the
  // last start is 7, and from 8 finds nothing.
  if (n.len == 0 || size < n.len || from > size - n.len) return kFindNone;
  const size_t last = size - n.len;
  switch (mode_of(n)) {
    case kExact:
      return forward<kExact>(n, buf, from, last);
    case kFold437:
      return forward<kFold437>(n, buf, from, last);
    default:
      return forward<kFoldUtf8>(n, buf, from, last);
  }
}

size_t find_backward(const FindNeedle& n, const uint8_t* buf, size_t size, size_t before) {
  if (n.len == 0 || size < n.len) return kFindNone;
  // Only starts below before are tried, so passing the start of one match gives the next one
  // towards the front; the match itself may reach past before. Size 10 and length 3 cap end at 8:
  // before 5 tries 4 down to 0, before 20 tries 7 down to 0.
  const size_t end = before < size - n.len + 1 ? before : size - n.len + 1;
  switch (mode_of(n)) {
    case kExact:
      return backward<kExact>(n, buf, 0, end);
    case kFold437:
      return backward<kFold437>(n, buf, 0, end);
    default:
      return backward<kFoldUtf8>(n, buf, 0, end);
  }
}

}  // namespace pc
