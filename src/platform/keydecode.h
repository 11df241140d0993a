// The terminal's input bytes to BIOS key codes and mouse events: xterm CSI and
// SS3 keys with modifiers, SGR (1006) and legacy (1000) mouse reports,
// bracketed paste (text, never keys), ESC as Alt prefix, UTF-8 text. Pure: bytes and the time they
// arrived in, events out; the lone-ESC timeout is decided by the time given.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct InputEvent {
  enum Kind : uint8_t { kKey, kMousePress, kMouseRelease, kMouseMove, kPaste, kChar };
  Kind kind;
  uint16_t key = 0;      // kKey: the BIOS code; kPaste: a pasted code page 437 character
  uint8_t button = 0;    // mouse: 1 left, 2 right, 4 middle; a release of 0 is all buttons
  int row = 0, col = 0;  // mouse: 0-based terminal cell
  // kChar: a character typed or pasted that no key of code page 437 gives (a
  // Cyrillic letter, a glyph of 01h-1Fh); only a find's entry takes it.
  char32_t ch = 0;

  bool operator==(const InputEvent&) const = default;
};

class KeyDecoder {
 public:
  static constexpr int kEscTimeoutMs = 25;        // a lone ESC is the Esc key after this
  static constexpr int kSequenceTimeoutMs = 500;  // an unfinished sequence is dropped after this
  static constexpr size_t kMaxSequence = 64;      // longer escape sequences are dropped whole
  static constexpr int kPasteQuietMs = 1000;      // a paste without its end mark ends after this

  // `utf8`: the terminal sends UTF-8; otherwise bytes 80h-FFh are Latin-1.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Decodes bytes that arrived at `now_ms` (any monotonic milliseconds),
  // appending events to `out`.
  void feed(std::string_view bytes, int64_t now_ms, std::vector<InputEvent>& out);
  // Resolves what waits for more bytes once its time has passed (a lone ESC).
  void tick(int64_t now_ms, std::vector<InputEvent>& out);
  // Milliseconds from `now_ms` until tick() has something to resolve; -1: nothing waits.
  int timeout_ms(int64_t now_ms) const;

 private:
  void Byte(uint8_t b, std::vector<InputEvent>& out);
  void Plain(uint8_t b, std::vector<InputEvent>& out);
  void Text(uint8_t b, std::vector<InputEvent>& out);
  void PasteByte(uint8_t b, std::vector<InputEvent>& out);
  void Escape(uint8_t b, std::vector<InputEvent>& out);
  void Complete(std::string_view seq, std::vector<InputEvent>& out);
  // One step of tick(): drops or resolves the oldest thing whose time is up.
  void ResolveOverdue(std::vector<InputEvent>& out);
  void Key(uint16_t code, std::vector<InputEvent>& out);

  bool utf8_;
  int64_t now_ = 0;       // when the bytes being decoded arrived
  std::string seq_;       // an escape sequence in progress, from its ESC
  std::string utf8_buf_;  // an unfinished UTF-8 character
  int64_t started_ = 0;   // when seq_ or utf8_buf_ began
  bool alt_ = false;      // the sequence in seq_ came after an extra ESC (Alt)
  bool in_paste_ = false;
  int64_t paste_last_ = 0;  // when bytes of the paste last arrived
  bool discard_ = false;    // dropping an over-long sequence up to its final byte
};

}  // namespace pc
