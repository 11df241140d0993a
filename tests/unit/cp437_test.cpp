// Code page 437 tables and UTF-8 conversion.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The glyphs must be unique, because two bytes sharing one could not both come back from the
// reverse lookup.
TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t c = pc::kCp437ToUnicode[b];
    EXPECT_TRUE(seen.insert(c).second) << "glyph of byte " << b << " is not unique";
    uint8_t back = 0;
    ASSERT_TRUE(pc::unicode_to_cp437(c, &back)) << b;
    EXPECT_EQ(back, b);
    // Through UTF-8 and back as well.
    std::string utf8 = pc::cp437_to_utf8(std::string(1, static_cast<char>(b)), true);
    char32_t decoded = 0xFFFF;
    // Decoding must use up the whole string, which proves that one byte became exactly one
    // character.
    ASSERT_EQ(pc::utf8_decode(utf8.data(), utf8.size(), &decoded), utf8.size()) << b;
    EXPECT_EQ(decoded, c) << b;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Row {
    uint8_t byte;
    char32_t glyph;
  };
  const Row rows[] = {
      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x12, U'\u2195'},
      {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9B, U'\u00A2'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFA, U'\u00B7'}, {0xFF, U'\u00A0'},
  };
  for (const Row& r : rows) EXPECT_EQ(pc::kCp437ToUnicode[r.byte], r.glyph) << int(r.byte);
}

// The reverse lookup accepts more than the table holds: 0x0D comes back as itself although its
// glyph is a note, and beta gives 0xE1, the byte whose own glyph is the sharp s.
TEST(Cp437, ReverseLookupTakesControlsAndAliasesAndRefusesTheRest) {
  uint8_t b = 0;
  EXPECT_TRUE(pc::unicode_to_cp437(0x0D, &b));
  EXPECT_EQ(b, 0x0D);
  EXPECT_TRUE(pc::unicode_to_cp437(U'\u03B2', &b));  // beta shares the sharp s
  EXPECT_EQ(b, 0xE1);
  for (char32_t c : {U'\u20AC', U'\u00C0', U'\u4E2D', char32_t{0x10FFFF}}) {
    EXPECT_FALSE(pc::unicode_to_cp437(c, &b)) << std::hex << uint32_t(c);
  }
}

TEST(Cp437, ControlBytesStayRawForPrintingOnly) {
  // The literal is split after \x1b because a hex escape takes in every hex digit that follows,
  // and E is one.
  std::string text =
      "\x1b"
      "E\r\n\x0c\x7f\xc4\x82";
  // With false the escape, line ends, form feed and 0x7F pass through unchanged, and only the
  // upper half is converted. With true they become glyphs as well.
  EXPECT_EQ(pc::cp437_to_utf8(text, false),
            "\x1b"
            "E\r\n\x0c\x7f\u2500\u00e9");
  EXPECT_EQ(pc::cp437_to_utf8(text, true), "\u2190E\u266a\u25d9\u2640\u2302\u2500\u00e9");
}

// The result is the number of bytes used, so text after a character is ignored: "\xc3\xa9rest"
// gives 2.
TEST(Cp437, Utf8DecodeRefusesInvalidSequences) {
  struct Row {
    std::string bytes;
    size_t length;  // 0: invalid
    char32_t c;
  };
  const Row rows[] = {
      {"A", 1, U'A'},
      {"\xc3\xa9", 2, U'\u00E9'},
      {"\xe2\x94\x80", 3, U'\u2500'},
      {"\xf0\x9f\x98\x80", 4, char32_t{0x1F600}},
      {"\xc3\xa9rest", 2, U'\u00E9'},
      {"", 0, 0},
      {"\x80", 0, 0},              // lone continuation byte
      {"\xc3", 0, 0},              // truncated
      {"\xe2\x94", 0, 0},          // truncated
      {"\xc3\x41", 0, 0},          // bad continuation
      {"\xc0\xaf", 0, 0},          // overlong '/'
      {"\xe0\x80\xaf", 0, 0},      // overlong '/'
      {"\xed\xa0\x80", 0, 0},      // surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xff", 0, 0},
  };
  for (const Row& r : rows) {
    char32_t c = 0;
    EXPECT_EQ(pc::utf8_decode(r.bytes.data(), r.bytes.size(), &c), r.length) << r.bytes;
    // The decoded character is compared only for valid rows; what a refused sequence leaves in it
    // is not part of the test.
    if (r.length) {
      EXPECT_EQ(c, r.c) << r.bytes;
    }
  }
}

}  // namespace
