// Random texts and needles for the find scan: every match it reports, and
// every one it misses, checked against a plain character-by-character search,
// forwards and backwards, code page 437 and UTF-8, any case and exact.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/text_find.h"

namespace {

// The typed characters at p, compared one by one as the scan should.
bool naive_at(const std::u32string& typed, bool utf8, const uint8_t* t, size_t size, size_t p) {
  bool exact = false;
  for (char32_t c : typed) exact = exact || pc::is_capital(c);
  size_t q = p;
  for (char32_t c : typed) {
    if (q >= size) return false;
    if (!utf8) {
      uint8_t b;
      if (!pc::unicode_to_cp437(c, &b)) return false;
      const uint8_t x = t[q++];
      if (exact ? x != b : pc::fold_cp437(x) != pc::fold_cp437(b)) return false;
      continue;
    }
    char32_t d;
    const size_t len = pc::utf8_decode(reinterpret_cast<const char*>(t) + q, size - q, &d);
    if (len == 0) return false;
    if (exact ? d != c : pc::fold_char(d) != pc::fold_char(c)) return false;
    q += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Byte 0: bit 0 UTF-8, bits 1-3 the needle's length in characters (1-8).
  // Then the needle's characters as UTF-8, then the text; byte 1 says where
  // the searches start.
  const bool utf8 = data[0] & 1;
  const size_t want = 1 + ((data[0] >> 1) & 7);
  const size_t start_byte = data[1];
  size_t i = 2;
  std::u32string typed;
  while (typed.size() < want && i < size) {
    char32_t c;
    size_t n = pc::utf8_decode(reinterpret_cast<const char*>(data) + i, size - i, &c);
    if (n == 0) {
      c = data[i];  // a byte as its Latin-1 character
      n = 1;
    }
    if (c != 0) typed += c;
    i += n;
  }
  if (typed.empty()) return 0;
  const uint8_t* text = data + i;
  const size_t len = size - i;
  static pc::FindNeedle needle;
  pc::find_prepare(typed.data(), typed.size(), utf8, &needle);
  const size_t from = len ? start_byte % (len + 1) : 0;
  size_t expect = pc::kFindNone;
  for (size_t p = from; p < len && expect == pc::kFindNone; ++p)
    if (naive_at(typed, utf8, text, len, p)) expect = p;
  if (pc::find_forward(needle, text, len, from) != expect) std::abort();
  expect = pc::kFindNone;
  for (size_t p = from; p-- > 0 && expect == pc::kFindNone;)
    if (naive_at(typed, utf8, text, len, p)) expect = p;
  if (pc::find_backward(needle, text, len, from) != expect) std::abort();
  return 0;
}
