// The reading of a text file (UTF-8 or code page 437), the nearest code page 437
// byte of a character, and UTF-8 to code page 437 for raw printers.
#include "platform/text_reading.h"

#include <cstring>

#include "platform/char_width.h"
#include "platform/cp437.h"

namespace pc {
namespace {

// Letters of U+00C0 to U+017F without their accents.
constexpr char kLatinBase[] =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatinBase == 0x180 - 0xC0 + 1);

}  // namespace

size_t utf8_sequence_length(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool utf8_valid_prefix(const uint8_t* s, size_t n) {
  // Complete the sequence with the smallest continuation bytes its lead allows
  // and see whether that decodes.
  char probe[4];
  const size_t len = utf8_sequence_length(s[0]);
  if (len == 0 || n >= len) return false;
  std::memcpy(probe, s, n);
  for (size_t i = n; i < len; ++i) probe[i] = char(0x80);
  char32_t c;
  if (utf8_decode(probe, len, &c) == len) return true;
  for (size_t i = n; i < len; ++i) probe[i] = char(0xBF);  // E0 A0.., F0 90.. need more
  return utf8_decode(probe, len, &c) == len;
}

TextReading reading_of_sample(const uint8_t* data, size_t n) {
  bool multi = false;
  size_t i = 0;
  while (i < n) {
    // ASCII eight at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, data + i, 8);
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    const size_t len = utf8_decode(reinterpret_cast<const char*>(data + i), n - i, &c);
    if (len == 0) {
      // A sequence cut by the end of the sample still counts.
      if (n - i < 4 && utf8_valid_prefix(data + i, n - i)) break;
      return TextReading::kCp437;
    }
    multi = true;
    i += len;
  }
  return multi ? TextReading::kUtf8 : TextReading::kCp437;
}

uint8_t nearest_cp437(char32_t c) {
  uint8_t b;
  if (unicode_to_cp437(c, &b)) return b;
  switch (c) {
    case 0x0150:
      return 0x99;  // O and o with double acute: the umlaut letters
    case 0x0151:
      return 0x94;
    case 0x0170:
      return 0x9A;  // U and u with double acute
    case 0x0171:
      return 0x81;
    default:
      break;
  }
  if (c >= 0xC0 && c < 0x180) return uint8_t(kLatinBase[c - 0xC0]);
  if (c >= 0x2010 && c <= 0x2015) return '-';
  if ((c >= 0x2018 && c <= 0x201B) || c == 0x2032) return '\'';
  if ((c >= 0x201C && c <= 0x201F) || c == 0x2033) return '"';
  if (c == 0x2026) return 0xFA;  // the ellipsis: a middle dot
  if (c == 0x2039) return '<';
  if (c == 0x203A) return '>';
  return '?';
}

void Utf8ToCp437::convert(std::string_view in, std::string* out) {
  std::string joined;
  if (held_len_ > 0) {
    joined.assign(held_, held_len_);
    joined.append(in);
    in = joined;
    held_len_ = 0;
  }
  const auto* s = reinterpret_cast<const uint8_t*>(in.data());
  const size_t n = in.size();
  out->reserve(out->size() + n);
  size_t i = 0;
  while (i < n) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      out->push_back(char(b));
      ++i;
      continue;
    }
    char32_t c;
    const size_t len = utf8_decode(in.data() + i, n - i, &c);
    if (len == 0) {
      if (n - i < 4 && utf8_valid_prefix(s + i, n - i)) {
        held_len_ = n - i;
        std::memcpy(held_, s + i, held_len_);
        return;
      }
      out->push_back(char(b));  // not UTF-8: a printer code's byte
      ++i;
      continue;
    }
    i += len;
    uint8_t byte;
    // The glyphs of 01h-1Fh and 7Fh would reach the printer as control codes.
    if (unicode_to_cp437(c, &byte) && byte >= 0x20 && byte != 0x7F) {
      out->push_back(char(byte));
    } else {
      out->append(size_t(char_cells(c)), '?');
    }
  }
}

void Utf8ToCp437::finish(std::string* out) {
  out->append(held_, held_len_);
  held_len_ = 0;
}

}  // namespace pc
