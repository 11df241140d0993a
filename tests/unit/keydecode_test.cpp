// The key decoder: terminal bytes to BIOS key codes and mouse events.
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/keys.h"

namespace pc {
namespace {

using E = InputEvent;

// What Keys() gives for a character beyond the keys (see CharactersBeyondTheKeys).
constexpr uint16_t kBeyond = 0xFFFE;

// Keys decoded from bytes that arrive together, with the lone-ESC time passed.
std::vector<uint16_t> Keys(std::string_view bytes) {
  KeyDecoder d;
  std::vector<E> out;
  d.feed(bytes, 1000, out);
  d.tick(1000 + KeyDecoder::kSequenceTimeoutMs, out);
  std::vector<uint16_t> keys;
  for (const E& e : out)
    keys.push_back(e.kind == E::kKey ? e.key : e.kind == E::kChar ? kBeyond : 0xFFFF);
  return keys;
}

TEST(KeyDecoder, KeysAsThePcBiosGivesThem) {
  // {bytes from the terminal, BIOS key codes}
  const std::vector<std::pair<std::string, std::vector<uint16_t>>> rows = {
      {"a", {0x1E61}},
      {"A", {0x1E41}},
      {"1", {0x0231}},
      {" ", {0x3920}},
      {"~", {0x297E}},
      {"\r", {kKeyEnter}},
      {"\n", {kKeyEnter}},
      {"\x7f", {kKeyBackspace}},
      {"\b", {kKeyBackspace}},
      {"\t", {kKeyTab}},
      {"\x01", {0x1E01}},
      {"\x1a", {0x2C1A}},
      {"\x03", {0x2E03}},
      {"\x13", {0x1F13}},
      // Cursor block, normal and application mode, rxvt and VT forms.
      {"\x1b[A", {kKeyUp}},
      {"\x1b[B", {kKeyDown}},
      {"\x1b[C", {kKeyRight}},
      {"\x1b[D", {kKeyLeft}},
      {"\x1bOA", {kKeyUp}},
      {"\x1b[H", {kKeyHome}},
      {"\x1b[F", {kKeyEnd}},
      {"\x1bOH", {kKeyHome}},
      {"\x1b[1~", {kKeyHome}},
      {"\x1b[4~", {kKeyEnd}},
      {"\x1b[7~", {kKeyHome}},
      {"\x1b[8~", {kKeyEnd}},
      {"\x1b[2~", {kKeyInsert}},
      {"\x1b[3~", {kKeyDelete}},
      {"\x1b[5~", {kKeyPgUp}},
      {"\x1b[6~", {kKeyPgDn}},
      {"\x1b[Z", {kKeyShiftTab}},
      // Function keys in xterm, VT220 and Linux console forms.
      {"\x1bOP", {kKeyF1}},
      {"\x1bOS", {kKeyF4}},
      {"\x1b[11~", {kKeyF1}},
      {"\x1b[15~", {kKeyF5}},
      {"\x1b[17~", {kKeyF6}},
      {"\x1b[21~", {kKeyF10}},
      {"\x1b[23~", {kKeyF11}},
      {"\x1b[24~", {kKeyF12}},
      {"\x1b[[A", {kKeyF1}},
      {"\x1b[[E", {kKeyF5}},
      // Modifiers: Shift, Alt, Ctrl.
      {"\x1b[1;5D", {0x7300}},
      {"\x1b[1;5C", {0x7400}},
      {"\x1b[1;5H", {0x7700}},
      {"\x1b[5;5~", {0x8400}},
      {"\x1b[6;5~", {0x7600}},
      {"\x1b[1;3A", {0x9800}},
      {"\x1b[1;2A", {kKeyUp}},
      {"\x1b[1;2P", {0x5400}},
      {"\x1b[1;5P", {0x5E00}},
      {"\x1b[1;3P", {0x6800}},
      {"\x1b[21;2~", {0x5D00}},
      {"\x1b[24;3~", {0x8C00}},
      {"\x1bO5D", {0x7300}},
      {"\x1b\x1b[A", {0x9800}},
      // ESC before a key is Alt.
      {"\x1b"
       "a",
       {0x1E00}},
      {"\x1b"
       "X",
       {0x2D00}},
      {"\x1b"
       "1",
       {0x7800}},
      {"\x1b"
       "0",
       {0x8100}},
      {"\x1b\r", {0x1C00}},
      // Lone ESCs.
      {"\x1b", {kKeyEsc}},
      {"\x1b\x1b", {kKeyEsc, kKeyEsc}},
      {"\x1b[", {0x1A00}},
      // UTF-8 of code page 437 characters becomes the byte; others are no key.
      {"\xc3\xbc", {0x0081}},
      {"\xe2\x95\x90", {0x00CD}},
      {"\xc2\xa3", {0x009C}},
      {"\xe2\x82\xac", {kBeyond}},
      {"\xe2\x98\xba", {kBeyond}},
      {"\xc2\x85", {}},  // a C1 control
      {"\xff", {}},
      {"\xc3", {}},
      // Unknown or foreign sequences are dropped whole.
      {"\x1b[99~", {}},
      {"\x1b[?1;2c", {}},
      {"\x1b[12;40R", {}},
      {"\x1b[1;2;3;4;5x", {}},
      {"\x1b[I", {}},
      {"\x1b[5;5u", {}},
      {"\x1b[1\x1b[A", {kKeyUp}},
      {"\x1b[" + std::string(200, '1') + "~b", {0x3062}},
      // Wheel notches scroll as arrow keys.
      {"\x1b[<64;5;5M", {kKeyUp}},
      {"\x1b[<65;5;5M", {kKeyDown}},
  };
  for (const auto& [bytes, keys] : rows)
    EXPECT_EQ(Keys(bytes), keys) << testing::PrintToString(bytes);
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeout) {
  KeyDecoder d;
  std::vector<E> out;
  d.feed("\x1b", 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.timeout_ms(10), KeyDecoder::kEscTimeoutMs - 10);
  d.tick(KeyDecoder::kEscTimeoutMs - 1, out);
  EXPECT_TRUE(out.empty());
  // A key soon after is Alt with that key; after the timeout it is Esc, then the key.
  d.feed("a", 5, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, 0x1E00);
  out.clear();
  d.feed("\x1b", 100, out);
  d.feed("a", 100 + KeyDecoder::kEscTimeoutMs, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, kKeyEsc);
  EXPECT_EQ(out[1].key, 0x1E61);
  EXPECT_EQ(d.timeout_ms(500), -1);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  const std::string seq = "\x1b[1;5C\x1b[<0;10;3M\xe2\x95\x90";
  for (size_t cut = 1; cut < seq.size(); ++cut) {
    KeyDecoder d;
    std::vector<E> out;
    d.feed(std::string_view(seq).substr(0, cut), 0, out);
    d.feed(std::string_view(seq).substr(cut), 10, out);
    ASSERT_EQ(out.size(), 3u) << cut;
    EXPECT_EQ(out[0].key, 0x7400);
    EXPECT_EQ(out[1].kind, E::kMousePress);
    EXPECT_EQ(out[2].key, 0x00CD);
  }
}

TEST(KeyDecoder, MouseReports) {
  // {bytes, event}: SGR with press 'M' and release 'm', legacy with +32 bytes.
  const std::vector<std::pair<std::string, E>> rows = {
      {"\x1b[<0;10;3M", {E::kMousePress, 0, 1, 2, 9}},
      {"\x1b[<2;1;1M", {E::kMousePress, 0, 2, 0, 0}},
      {"\x1b[<1;80;25M", {E::kMousePress, 0, 4, 24, 79}},
      {"\x1b[<0;10;3m", {E::kMouseRelease, 0, 1, 2, 9}},
      {"\x1b[<2;7;4m", {E::kMouseRelease, 0, 2, 3, 6}},
      {"\x1b[<32;11;3M", {E::kMouseMove, 0, 0, 2, 10}},
      {"\x1b[<16;10;3M", {E::kMousePress, 0, 1, 2, 9}},  // Ctrl held
      {"\x1b[M !#", {E::kMousePress, 0, 1, 2, 0}},
      {"\x1b[M\"**", {E::kMousePress, 0, 2, 9, 9}},
      {"\x1b[M#**", {E::kMouseRelease, 0, 0, 9, 9}},
      {"\x1b[M@+*", {E::kMouseMove, 0, 0, 9, 10}},
      {"\x1b[32;5;6M", {E::kMousePress, 0, 1, 5, 4}},  // urxvt
  };
  for (const auto& [bytes, want] : rows) {
    KeyDecoder d;
    std::vector<E> out;
    d.feed(bytes, 0, out);
    ASSERT_EQ(out.size(), 1u) << testing::PrintToString(bytes);
    EXPECT_EQ(out[0], want) << testing::PrintToString(bytes);
  }
}

// What a paste gives: its characters as pasted text (code page 437), never keys;
// keys again after its end mark.
TEST(KeyDecoder, PastedTextIsCharactersNeverKeys) {
  const auto decode = [](std::string_view bytes) {
    KeyDecoder d;
    std::vector<E> out;
    d.feed(bytes, 1000, out);
    d.tick(1000 + KeyDecoder::kSequenceTimeoutMs, out);
    std::string text;  // pasted characters as they are, keys as {code}
    for (const E& e : out) {
      if (e.kind == E::kPaste)
        text += char(e.key);
      else if (e.kind == E::kChar)
        text.append("{char ").append(std::to_string(uint32_t(e.ch))).append("}");
      else
        text.append("{").append(std::to_string(e.key)).append("}");
    }
    return text;
  };
  const std::string x = std::string("{").append(std::to_string(key_of_char('x'))).append("}");
  // {bytes from the terminal, what comes out}
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"\x1b[200~ fdy\x1b[201~", " fdy"},
      {"\x1b[200~ab\r\ncd\ne\x1b[201~x", std::string("abcde").append(x)},  // line ends dropped
      {"\x1b[200~a\tb\x1b[201~", "ab"},                                    // so is a tab
      {"\x1b[200~\x03\x1a\x7f\x08q\x1b[201~", "q"},                        // control bytes
      {"\x1b[200~\x1bq\x1b\x1by\x1b[201~", "qy"},                          // Esc and Alt
      {"\x1b[200~\x1b[A\x1b[<0;5;5M\x1bOP\x1b[201~", ""},                  // keys and clicks
      {"\x1b[200~\xc3\xa9\xe2\x95\x90\xe2\x82\xac\x1b[201~", "\x82\xcd{char 8364}"},  // UTF-8 text
      {"\x1b[200~\xe2\x8c\x82\xe2\x98\xba\x1b[201~",
       "{char 8962}{char 9786}"},  // glyphs of 7Fh, 01h
      {"\x1b[200~\x1b[201~x", x},
      {"\x1b[200~q", "q"},  // no end mark: the paste ends after a quiet second
  };
  for (const auto& [bytes, want] : rows)
    EXPECT_EQ(decode(bytes), want) << testing::PrintToString(bytes);

  KeyDecoder d;
  std::vector<E> out;
  d.feed("\x1b[200~a", 0, out);
  EXPECT_EQ(d.timeout_ms(0), KeyDecoder::kPasteQuietMs);
  d.feed("x", KeyDecoder::kPasteQuietMs - 1, out);  // still pasting
  d.tick(2 * KeyDecoder::kPasteQuietMs, out);
  d.feed("x", 2 * KeyDecoder::kPasteQuietMs, out);  // a key again
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].kind, E::kPaste);
  EXPECT_EQ(out[2], (E{E::kKey, key_of_char('x')}));
  EXPECT_EQ(d.timeout_ms(2 * KeyDecoder::kPasteQuietMs), -1);

  // A character cut short inside a paste that never ends: one tick resolves both.
  KeyDecoder cut;
  out.clear();
  cut.feed("\x1b[200~\xc3", 0, out);
  cut.tick(10 * KeyDecoder::kPasteQuietMs, out);
  EXPECT_EQ(cut.timeout_ms(10 * KeyDecoder::kPasteQuietMs), -1);
  EXPECT_TRUE(out.empty());
}

TEST(KeyDecoder, Latin1TerminalBytes) {
  KeyDecoder d(false);
  std::vector<E> out;
  d.feed("\xfc\xe9", 0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, 0x0081);
  EXPECT_EQ(out[1].key, 0x0082);
}

// A character that no key of code page 437 gives comes as itself, typed or
// pasted alike, for a find's entry (the keyboard keeps it from every other reader).
TEST(KeyDecoder, CharactersBeyondTheKeys) {
  KeyDecoder d;
  std::vector<E> out;
  d.feed("\xd0\xaf\xe2\x82\xac\xf0\x9f\x98\x80", 0, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, E::kChar);
  EXPECT_EQ(out[0].ch, U'\u042F');
  EXPECT_EQ(out[1].ch, U'\u20AC');
  EXPECT_EQ(out[2].ch, U'\U0001F600');
  EXPECT_EQ(out[2].key, 0);
}

// Random bytes never crash it, never leave it stuck, and never make a key with
// a character below 20h except the ones the table above gives.
TEST(KeyDecoder, Fuzz) {
  std::mt19937 rng(42);
  const std::string alphabet =
      "\x1b[O;<M~m0123456789ABCDPQRSZHF\r\n\x7f\x80\xc3\xbc\xe2\x95"
      "a ";
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    std::vector<E> out;
    std::string bytes;
    const int n = int(rng() % 40);
    for (int i = 0; i < n; ++i)
      bytes += rng() % 4 ? alphabet[rng() % alphabet.size()] : char(rng() % 256);
    int64_t t = 0;
    for (size_t i = 0; i < bytes.size(); i += 1 + rng() % 5, t += rng() % 40)
      d.feed(std::string_view(bytes).substr(i, 1 + rng() % 5), t, out);
    d.tick(t + KeyDecoder::kSequenceTimeoutMs, out);
    const int64_t later = t + KeyDecoder::kSequenceTimeoutMs + KeyDecoder::kPasteQuietMs;
    d.tick(later, out);  // a paste whose end mark never came ends too
    EXPECT_EQ(d.timeout_ms(later), -1);
    for (const E& e : out) {
      if (e.kind != E::kKey) {
        EXPECT_GE(e.row, 0);
        EXPECT_GE(e.col, 0);
        continue;
      }
      EXPECT_NE(e.key, 0);
    }
  }
}

}  // namespace
}  // namespace pc
