// The BIOS keyboard buffer and the key codes of typed characters.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/keyboard_buffer.h"
#include "platform/keys.h"

namespace pc {
namespace {

// Keys, characters and pasted bytes share one queue that outlives a test, so tests that need it
// empty flush it first. Peeking must not remove anything: the peek sees 1, and the reading loop
// still starts at 1.
TEST(Keyboard, KeysComeOutInOrderAndALongPasteLosesNone) {
  bios_flush_keys();
  for (uint16_t k = 1; k <= 100; ++k) ASSERT_TRUE(keyboard::push(k));
  EXPECT_EQ(keyboard::pending(), 100u);
  uint16_t peeked = 0;
  ASSERT_TRUE(int16_peek_key(&peeked));
  EXPECT_EQ(peeked, 1);
  for (uint16_t k = 1; k <= 100; ++k) ASSERT_EQ(int16_read_key(), k);
  EXPECT_FALSE(int16_peek_key(&peeked));
}

TEST(Keyboard, FlushEmptiesEverythingWaiting) {
  for (uint16_t k = 1; k <= 40; ++k) keyboard::push(k);
  bios_flush_keys();
  EXPECT_EQ(keyboard::pending(), 0u);
  uint16_t code;
  EXPECT_FALSE(int16_peek_key(&code));
  // A key pushed after the flush must be the first one read, which shows that none of the 40 is
  // still queued ahead of it.
  keyboard::push(0x1C0D);
  EXPECT_EQ(int16_read_key(), 0x1C0D);
}

// Characters beyond the keys wait in order with keys and pasted text: only
// take_char takes them (a code point above FFFFh too), every other reader
// passes over them.
TEST(Keyboard, CharactersBeyondTheKeysReachOnlyTheirReader) {
  bios_flush_keys();
  keyboard::push_char(U'\u042F');
  keyboard::push(0x1E61);
  keyboard::push_char(U'\U0001F600');
  keyboard::push_pasted(0x82);
  char32_t c = 0;
  uint8_t pasted = 0;
  // A refused take_pasted consumes nothing, since the take_char after it still gets U+042F.
  EXPECT_FALSE(take_pasted(&pasted));
  ASSERT_TRUE(take_char(&c));
  EXPECT_EQ(c, U'\u042F');
  // Key 0x1E61 now stands ahead of the second character, so take_char fails until that key has
  // been read.
  EXPECT_FALSE(take_char(&c));
  EXPECT_EQ(int16_read_key(), 0x1E61);
  ASSERT_TRUE(take_char(&c));
  EXPECT_EQ(c, U'\U0001F600');
  ASSERT_TRUE(take_pasted(&pasted));
  EXPECT_EQ(pasted, 0x82);
  keyboard::push_char(U'\u042F');
  keyboard::push(0x1C0D);
  EXPECT_EQ(int16_read_key(), 0x1C0D);  // dropped for a key reader
  EXPECT_EQ(keyboard::pending(), 0u);
}

TEST(Keyboard, BacklogHasAnEnd) {
  bios_flush_keys();
  // Counts accepted pushes; the refused one that ends the loop is not included. The limit of
  // 100000 ends the loop even if push never refuses.
  size_t taken = 0;
  while (keyboard::push(0x1E61) && taken < 100000) ++taken;
  EXPECT_EQ(taken, keyboard::kBufferKeys + keyboard::kBacklogKeys);
  bios_flush_keys();
}

TEST(Keys, CodesOfTypedCharacters) {
  // {character, BIOS code}
  const std::pair<char, uint16_t> rows[] = {
      {'a', 0x1E61},   {'A', 0x1E41},         {'z', 0x2C7A},   {'0', 0x0B30}, {'!', 0x0221},
      {' ', 0x3920},   {'-', 0x0C2D},         {'_', 0x0C5F},   {'/', 0x352F}, {'?', 0x353F},
      {'\\', 0x2B5C},  {'|', 0x2B7C},         {'.', 0x342E},   {'`', 0x2960}, {'\r', kKeyEnter},
      {'\t', kKeyTab}, {'\b', kKeyBackspace}, {0x1B, kKeyEsc}, {0x03, 0x2E03}};
  for (const auto& [c, code] : rows) EXPECT_EQ(key_of_char(c), code) << c;
  // Alt codes have a zero low byte and ignore case. Digits run from '1' at 0x78 to '0' last, at
  // 0x78 + 9 = 0x81.
  EXPECT_EQ(alt_key('x'), 0x2D00);
  EXPECT_EQ(alt_key('X'), 0x2D00);
  EXPECT_EQ(alt_key('1'), 0x7800);
  EXPECT_EQ(alt_key('0'), 0x8100);
  // Ctrl replaces the low byte with the letter's place in the alphabet, 3 for c and 0x1A for Z; 0
  // means there is no code.
  EXPECT_EQ(ctrl_key('c'), 0x2E03);
  EXPECT_EQ(ctrl_key('Z'), 0x2C1A);
  EXPECT_EQ(ctrl_key('1'), 0);
}

TEST(Keys, ShiftStateIsKept) {
  bios_set_shift_state(0x0020);
  EXPECT_EQ(bios_get_shift_state(), 0x0020);
  // The state is global, so it is put back to 0 for the tests that follow.
  bios_set_shift_state(0);
}

}  // namespace
}  // namespace pc
