// Finding a typed text in bytes: smart case, code page 437 and UTF-8 folding,
// the filter against a plain search at every start, forwards and backwards.
#include "platform/text_find.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

std::u32string u32(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    size_t n = pc::utf8_decode(utf8.data() + i, utf8.size() - i, &c);
    out += c;
    i += n ? n : 1;
  }
  return out;
}

pc::FindNeedle needle(const std::string& typed_utf8, bool utf8) {
  pc::FindNeedle n;
  const std::u32string t = u32(typed_utf8);
  pc::find_prepare(t.data(), t.size(), utf8, &n);
  return n;
}

size_t fwd(const pc::FindNeedle& n, const std::string& text, size_t from = 0) {
  return pc::find_forward(n, reinterpret_cast<const uint8_t*>(text.data()), text.size(), from);
}
size_t back(const pc::FindNeedle& n, const std::string& text, size_t before) {
  return pc::find_backward(n, reinterpret_cast<const uint8_t*>(text.data()), text.size(), before);
}

constexpr size_t kNone = pc::kFindNone;

TEST(TextFind, SmartCaseAndFolding) {
  // {typed, text is UTF-8, text searched, first match}
  struct Row {
    const char* typed;
    bool utf8;
    std::string text;
    size_t at;
  };
  const Row rows[] = {
      {"error", false, "an Error, an ERROR", 3},
      {"Error", false, "an ERROR, an Error", 13},
      {"ERROR", false, "an Error, an ERROR", 13},
      // Code page 437: the typed text becomes its bytes first; accented
      // letters fold to their code page partners.
      {"M\xc3\xbcller", false, "herr M\x81ller", 5},
      {"m\xc3\xbcller", false, "HERR M\x9aLLER", 5},
      {"M\xc3\xbcller", false, "HERR M\x9aLLER", kNone},
      {"\xcf\x83", false, "x\xe4y", 1},                 // sigma finds capital sigma (E4h)
      {"\xd0\xb4\xd0\xb0", false, "any bytes", kNone},  // Cyrillic: not in the code page
      // UTF-8: characters fold within Latin, Greek and Cyrillic.
      {"m\xc3\xbcller", true, "Herr M\xc3\x9cLLER", 5},
      {"M\xc3\xbcller", true, "Herr M\xc3\x9cLLER", kNone},
      {"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", true,
       "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2!", 0},  // привет / ПРИВЕТ
      {"\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1", true, "\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91",
       0},                                                  // σοφια / ΣΟΦΙΑ
      {"\xcf\x83", true, "o\xcf\x82", 1},                   // final sigma
      {"\xcf\x83", true, "o\xcf\xa3", kNone},               // a look-alike byte pattern
      {"\xc3\xa9t\xc3\xa9", true, "\xc3\x89T\xc3\x89", 0},  // été / ÉTÉ
      {"e", true, "\xc3\xa9", kNone},                       // no accent folding
      {"abc", true, "ab", kNone},
  };
  for (const Row& r : rows) {
    const pc::FindNeedle n = needle(r.typed, r.utf8);
    EXPECT_EQ(fwd(n, r.text), r.at) << r.typed << " in " << r.text;
  }
}

TEST(TextFind, FoldKeepsLengthsAndPairs) {
  // Every folded pair keeps its UTF-8 length, so a match is as long as the text.
  for (char32_t c = 1; c < 0x2000; ++c) {
    std::string a, b;
    pc::append_utf8(&a, c);
    pc::append_utf8(&b, pc::fold_char(c));
    ASSERT_EQ(a.size(), b.size()) << std::hex << uint32_t(c);
    ASSERT_EQ(pc::fold_char(pc::fold_char(c)), pc::fold_char(c)) << std::hex << uint32_t(c);
  }
  // {capital, small}
  const char32_t pairs[][2] = {{'A', 'a'},       {0xC9, 0xE9},    {0x178, 0xFF},  {0x141, 0x142},
                               {0x391, 0x3B1},   {0x3A3, 0x3C3},  {0x386, 0x3AC}, {0x410, 0x430},
                               {0x401, 0x451},   {0x42F, 0x44F},  {0x462, 0x463}, {0x1E9C, 0x1E9C},
                               {0x1F08, 0x1F00}, {0x1EA0, 0x1EA1}};
  for (const auto& p : pairs) {
    EXPECT_EQ(pc::fold_char(p[0]), p[1]) << std::hex << uint32_t(p[0]);
    EXPECT_EQ(pc::is_capital(p[0]), p[0] != p[1]) << std::hex << uint32_t(p[0]);
    EXPECT_FALSE(pc::is_capital(p[1]));
  }
  EXPECT_FALSE(pc::is_capital(0x3C2));  // final sigma is small
  EXPECT_EQ(pc::fold_cp437(0x9A), 0x81);
  EXPECT_EQ(pc::fold_cp437('Q'), 'q');
  EXPECT_EQ(pc::fold_cp437(0xE4), 0xE5);
}

// The plain reference: the typed characters against the text at p, one by
// one, decoded and folded here rather than through the prepared needle.
bool naive_at(const std::u32string& typed, bool utf8, const std::string& t, size_t p) {
  bool exact = false;
  for (char32_t c : typed) exact = exact || pc::is_capital(c);
  size_t q = p;
  for (char32_t c : typed) {
    if (q >= t.size()) return false;
    if (!utf8) {
      uint8_t b;
      if (!pc::unicode_to_cp437(c, &b)) return false;
      const uint8_t x = uint8_t(t[q++]);
      if (exact ? x != b : pc::fold_cp437(x) != pc::fold_cp437(b)) return false;
      continue;
    }
    char32_t d;
    const size_t len = pc::utf8_decode(t.data() + q, t.size() - q, &d);
    if (len == 0) return false;
    if (exact ? d != c : pc::fold_char(d) != pc::fold_char(c)) return false;
    q += len;
  }
  return true;
}

TEST(TextFind, FilterAgreesWithEveryStart) {
  std::mt19937 rng(7);
  // Bytes that make the filter work: letters in both cases, code page 437
  // partners, UTF-8 lead and continuation bytes, the line feed.
  const std::string alphabet = "aAbBeE \n\x81\x9a\xc3\xbc\x9c\xd0\xb0\x90\xcf\x83\x82\xce\xa3";
  const char* typed[] = {"a",         "ab",  "Ab",  "\xc3\xbc", "b\xc3\x9c", "\xd0\xb0\xd0\xb0",
                         "\xcf\x83 ", "eee", "aBe", "\xce\xa3"};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t len = rng() % 300;
    for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    for (const char* t : typed) {
      for (bool utf8 : {false, true}) {
        const pc::FindNeedle n = needle(t, utf8);
        const std::u32string chars = u32(t);
        const size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
        size_t want = kNone;
        for (size_t p = from; p < text.size() && want == kNone; ++p)
          if (naive_at(chars, utf8, text, p)) want = p;
        ASSERT_EQ(fwd(n, text, from), want) << t << " from " << from;
        const size_t before = rng() % (text.size() + 2);
        want = kNone;
        for (size_t p = std::min(before, text.size()); p-- > 0 && want == kNone;)
          if (naive_at(chars, utf8, text, p)) want = p;
        ASSERT_EQ(back(n, text, before), want) << t << " before " << before;
      }
    }
  }
}

TEST(TextFind, EdgesOfTheBuffer) {
  const pc::FindNeedle n = needle("xyz", false);
  std::string text(200, '.');
  text.replace(0, 3, "xyz");
  text.replace(197, 3, "XYZ");
  EXPECT_EQ(fwd(n, text), 0u);
  EXPECT_EQ(fwd(n, text, 1), 197u);
  EXPECT_EQ(back(n, text, 200), 197u);
  EXPECT_EQ(back(n, text, 197), 0u);
  EXPECT_EQ(back(n, text, 0), kNone);
  EXPECT_EQ(fwd(n, text, 198), kNone);
}

}  // namespace
