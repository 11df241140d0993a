// The key decoder: a small state machine over the terminal's bytes.
#include "platform/keydecode.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace pc {
namespace {

constexpr uint8_t kEsc = 0x1B;

// Modifier bits of xterm's "1 + bits" parameter.
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

struct EditKey {
  uint8_t plain, ctrl, alt;
};
// The cursor block and editing keys as the BIOS gives them plain, with Ctrl and with Alt.
constexpr EditKey kHome{0x47, 0x77, 0x97}, kUp{0x48, 0x8D, 0x98}, kPgUp{0x49, 0x84, 0x99},
    kLeft{0x4B, 0x73, 0x9B}, kRight{0x4D, 0x74, 0x9D}, kEnd{0x4F, 0x75, 0x9F},
    kDown{0x50, 0x91, 0xA0}, kPgDn{0x51, 0x76, 0xA1}, kIns{0x52, 0x92, 0xA2},
    kDel{0x53, 0x93, 0xA3};

uint16_t Edit(const EditKey& k, int mods) {
  if (mods & (kModAlt | kModMeta)) return uint16_t(k.alt << 8);
  if (mods & kModCtrl) return uint16_t(k.ctrl << 8);
  return uint16_t(k.plain << 8);
}

// F1-F12 plain, shifted, with Ctrl and with Alt.
uint16_t Function(int n, int mods) {
  int scan;
  if (mods & (kModAlt | kModMeta)) {
    scan = n <= 10 ? 0x67 + n : 0x8B + n - 11;
  } else if (mods & kModCtrl) {
    scan = n <= 10 ? 0x5D + n : 0x89 + n - 11;
  } else if (mods & kModShift) {
    scan = n <= 10 ? 0x53 + n : 0x87 + n - 11;
  } else {
    scan = n <= 10 ? 0x3A + n : 0x85 + n - 11;
  }
  return uint16_t(scan << 8);
}

// A parsed escape sequence: "ESC [" or "ESC O", an optional private marker,
// numeric parameters and the final byte.
struct Sequence {
  char intro = 0;   // '[' or 'O'
  char marker = 0;  // '<', '?', '>', '=' or 0
  int params[8] = {};
  int count = 0;  // parameters given
  bool intermediate = false;
  char final = 0;

  int param(int i, int fallback) const { return i < count && params[i] > 0 ? params[i] : fallback; }
};

Sequence Parse(std::string_view s) {
  Sequence q;
  q.intro = s[1];
  size_t i = 2;
  if (i < s.size() && (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=')) q.marker = s[i++];
  int index = 0;     // the parameter being read
  bool any = false;  // any parameter given
  bool sub = false;  // inside a ':' sub-parameter, which is ignored
  for (; i + 1 < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (!sub && index < 8) q.params[index] = std::min(q.params[index] * 10 + (c - '0'), 99999);
      any = true;
    } else if (c == ';') {
      ++index;
      any = true;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      q.intermediate = true;
    }
  }
  q.count = any ? std::min(index + 1, 8) : 0;
  q.final = s.back();
  return q;
}

// Mouse button code of xterm (bits 0-1 button, 32 motion, 64 wheel) at a 1-based
// cell; `release` for SGR's final 'm'.
void Mouse(int cb, int x, int y, bool sgr, bool release, std::vector<InputEvent>& out) {
  if (x < 1 || y < 1 || (cb & 128)) return;
  InputEvent e{InputEvent::kMouseMove};
  e.row = y - 1;
  e.col = x - 1;
  const int b = cb & 3;
  if (cb & 64) {  // the wheel scrolls as the arrow keys do
    if (release || b > 1) return;
    out.push_back({InputEvent::kKey, b == 0 ? kKeyUp : kKeyDown});
    return;
  }
  constexpr uint8_t kBit[3] = {1, 4, 2};  // left, middle, right
  if (cb & 32) {
    out.push_back(e);
    return;
  }
  if (!sgr && b == 3) {  // legacy release: which button is not told
    e.kind = InputEvent::kMouseRelease;
    e.button = 0;
  } else if (b == 3) {
    return;
  } else {
    e.kind = release ? InputEvent::kMouseRelease : InputEvent::kMousePress;
    e.button = kBit[b];
  }
  out.push_back(e);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, int64_t now_ms, std::vector<InputEvent>& out) {
  tick(now_ms, out);
  now_ = now_ms;
  for (char c : bytes) Byte(uint8_t(c), out);
  if (in_paste_) paste_last_ = now_ms;
}

int KeyDecoder::timeout_ms(int64_t now_ms) const {
  int64_t limit;
  if (seq_.empty() && utf8_buf_.empty()) {
    if (!in_paste_) return -1;
    const int64_t left = paste_last_ + kPasteQuietMs - now_ms;
    return left < 0 ? 0 : int(left);
  }
  if (seq_ == "\x1b" || seq_ == "\x1b\x1b" || seq_ == "\x1b[" || seq_ == "\x1bO") {
    limit = kEscTimeoutMs;
  } else {
    limit = kSequenceTimeoutMs;
  }
  const int64_t left = started_ + limit - now_ms;
  return left < 0 ? 0 : int(left);
}

void KeyDecoder::tick(int64_t now_ms, std::vector<InputEvent>& out) {
  // Each pass resolves one overdue thing: a character, a sequence, a paste
  // without its end mark. More than one can be overdue at once.
  while (timeout_ms(now_ms) == 0) ResolveOverdue(out);
}

void KeyDecoder::ResolveOverdue(std::vector<InputEvent>& out) {
  if (seq_.empty() && utf8_buf_.empty()) {
    in_paste_ = false;  // the paste's end mark never came: keys are keys again
    return;
  }
  if (!utf8_buf_.empty()) {
    utf8_buf_.clear();  // an unfinished character: nothing to type
    return;
  }
  const bool paste = in_paste_;
  const std::string s = seq_;
  seq_.clear();
  alt_ = false;
  if (paste) return;  // stray escapes inside a paste type nothing
  if (s == "\x1b") {
    Key(kKeyEsc, out);
  } else if (s == "\x1b\x1b") {
    Key(kKeyEsc, out);
    Key(kKeyEsc, out);
  } else if (s == "\x1b[") {
    Key(alt_key('['), out);
  } else if (s == "\x1bO") {
    Key(alt_key('O'), out);
  }
  // Anything longer that never finished is dropped whole.
}

void KeyDecoder::Key(uint16_t code, std::vector<InputEvent>& out) {
  out.push_back({InputEvent::kKey, code});
}

void KeyDecoder::Byte(uint8_t b, std::vector<InputEvent>& out) {
  if (discard_) {
    if (b >= 0x40 && b <= 0x7E) {
      discard_ = false;
      return;
    }
    if (b >= 0x20 && b < 0x40) return;
    discard_ = false;  // a control byte ends it and counts on its own
  }
  if (!seq_.empty()) {
    Escape(b, out);
    return;
  }
  if (!utf8_buf_.empty()) {
    if ((b & 0xC0) == 0x80) {
      Text(b, out);
      return;
    }
    utf8_buf_.clear();  // broken: drop it, the byte starts afresh
  }
  if (b == kEsc) {
    seq_.assign(1, char(kEsc));
    started_ = now_;
    return;
  }
  if (in_paste_) {
    PasteByte(b, out);
    return;
  }
  Plain(b, out);
}

void KeyDecoder::Plain(uint8_t b, std::vector<InputEvent>& out) {
  switch (b) {
    case 0x00:
      Key(0x0300, out);  // Ctrl-@, as Ctrl-2 on the PC
      return;
    case 0x1C:
      Key(0x2B1C, out);
      return;
    case 0x1D:
      Key(0x1B1D, out);
      return;
    case 0x1E:
      Key(0x071E, out);
      return;
    case 0x1F:
      Key(0x0C1F, out);
      return;
    default:
      break;
  }
  if (b < 0x80) {
    Key(key_of_char(char(b)), out);
    return;
  }
  Text(b, out);
}

void KeyDecoder::Text(uint8_t b, std::vector<InputEvent>& out) {
  if (b < 0x80) {
    if (in_paste_)
      out.push_back({InputEvent::kPaste, b});
    else
      Key(key_of_char(char(b)), out);
    return;
  }
  char32_t c = b;
  if (utf8_) {
    if (utf8_buf_.empty()) {
      if (b < 0xC2 || b > 0xF4) return;  // not a lead byte
      started_ = now_;
    }
    utf8_buf_ += char(b);
    const auto lead = uint8_t(utf8_buf_[0]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (utf8_buf_.size() < need) return;
    const size_t n = utf8_decode(utf8_buf_.data(), utf8_buf_.size(), &c);
    utf8_buf_.clear();
    if (n == 0) return;
  }
  // Only the characters of the upper half are keys: a glyph of 01h-1Fh typed
  // would act as a Ctrl key. The others are text for a find's entry alone.
  uint8_t byte = 0;
  if (!unicode_to_cp437(c, &byte) || byte < 0x80) {
    if (c >= 0xA0) {
      InputEvent e{InputEvent::kChar};
      e.ch = c;
      out.push_back(e);
    }
    return;
  }
  if (in_paste_)
    out.push_back({InputEvent::kPaste, byte});
  else
    Key(byte, out);
}

// Pasted text is characters only: control bytes, line ends and tabs would act
// as keys (Enter submits, Esc cancels), so they are dropped.
void KeyDecoder::PasteByte(uint8_t b, std::vector<InputEvent>& out) {
  if (b >= 0x20 && b != 0x7F) Text(b, out);
}

void KeyDecoder::Escape(uint8_t b, std::vector<InputEvent>& out) {
  if (seq_ == "\x1b") {
    if (b == '[' || b == 'O') {
      seq_ += char(b);
      return;
    }
    if (in_paste_) {  // a stray ESC inside pasted text
      seq_.clear();
      Byte(b, out);
      return;
    }
    if (b == kEsc) {
      seq_ += char(b);  // maybe Alt with a key that sends a sequence
      return;
    }
    seq_.clear();
    if (b >= 0x20 && b <= 0x7E) {
      Key(alt_key(char(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b)), out);
    } else if (b == '\r' || b == '\n') {
      Key(0x1C00, out);  // Alt-Enter
    } else if (b == 0x7F || b == 0x08) {
      Key(0x0E00, out);  // Alt-Backspace
    } else if (b == '\t') {
      Key(0xA500, out);  // Alt-Tab
    } else {
      Key(kKeyEsc, out);
      Byte(b, out);
    }
    return;
  }
  if (seq_ == "\x1b\x1b") {
    if (b == '[' || b == 'O') {
      seq_[1] = char(b);
      alt_ = true;
      return;
    }
    Key(kKeyEsc, out);
    seq_.resize(1);
    Escape(b, out);
    return;
  }

  // Legacy mouse report: "ESC [ M" and three raw bytes.
  if (seq_.size() >= 3 && seq_.compare(0, 3, "\x1b[M") == 0) {
    seq_ += char(b);
    if (seq_.size() < 6) return;
    const std::string s = seq_;
    seq_.clear();
    alt_ = false;
    if (!in_paste_)
      Mouse(uint8_t(s[3]) - 32, uint8_t(s[4]) - 32, uint8_t(s[5]) - 32, false, false, out);
    return;
  }
  // Linux console F1-F5: "ESC [ [ A" to "ESC [ [ E".
  if (seq_ == "\x1b[[") {
    seq_.clear();
    alt_ = false;
    if (!in_paste_ && b >= 'A' && b <= 'E') Key(Function(b - 'A' + 1, 0), out);
    return;
  }
  if (seq_ == "\x1b[" && (b == 'M' || b == '[')) {
    seq_ += char(b);
    return;
  }

  if (b >= 0x20 && b <= 0x3F) {
    seq_ += char(b);
    if (seq_.size() > kMaxSequence) {
      seq_.clear();
      alt_ = false;
      discard_ = true;
    }
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    seq_ += char(b);
    const std::string s = seq_;
    seq_.clear();
    Complete(s, out);
    alt_ = false;
    return;
  }
  // A byte that cannot be part of a sequence: the sequence is dropped and the
  // byte counts on its own.
  seq_.clear();
  alt_ = false;
  Byte(b, out);
}

void KeyDecoder::Complete(std::string_view s, std::vector<InputEvent>& out) {
  const auto q = Parse(s);
  if (q.intro == '[' && q.marker == 0 && q.final == '~' && !q.intermediate) {
    const int n = q.param(0, 0);
    if (n == 200) {
      in_paste_ = true;
      utf8_buf_.clear();
      return;
    }
    if (n == 201) {
      in_paste_ = false;
      return;
    }
  }
  if (in_paste_) return;  // no keys inside pasted text
  if (q.intermediate) return;
  const int mods = q.count >= 2 ? q.param(1, 1) - 1 : 0;
  const int all = mods | (alt_ ? kModAlt : 0);

  if (q.intro == '[' && q.marker == '<') {
    if ((q.final == 'M' || q.final == 'm') && q.count >= 3)
      Mouse(q.params[0], q.params[1], q.params[2], true, q.final == 'm', out);
    return;
  }
  if (q.marker != 0) return;  // replies to queries, not keys

  if (q.intro == '[') {
    switch (q.final) {
      case '~':
        switch (q.param(0, 0)) {
          case 1:
          case 7:
            Key(Edit(kHome, all), out);
            return;
          case 2:
            Key(Edit(kIns, all), out);
            return;
          case 3:
            Key(Edit(kDel, all), out);
            return;
          case 4:
          case 8:
            Key(Edit(kEnd, all), out);
            return;
          case 5:
            Key(Edit(kPgUp, all), out);
            return;
          case 6:
            Key(Edit(kPgDn, all), out);
            return;
          case 11:
          case 12:
          case 13:
          case 14:
          case 15:
            Key(Function(q.param(0, 0) - 10, all), out);
            return;
          case 17:
          case 18:
          case 19:
          case 20:
          case 21:
            Key(Function(q.param(0, 0) - 11, all), out);
            return;
          case 23:
          case 24:
            Key(Function(q.param(0, 0) - 12, all), out);
            return;
          default:
            return;
        }
      case 'M':  // urxvt's decimal mouse report
        if (q.count == 3) Mouse(q.params[0] - 32, q.params[1], q.params[2], false, false, out);
        return;
      case 'Z':
        Key(kKeyShiftTab, out);
        return;
      case 'R':
        // F3 with modifiers; a cursor position report (row;col R) is not a key.
        if (q.count >= 2 && q.param(0, 1) != 1) return;
        break;
      default:
        break;
    }
  }
  // Keys that "ESC [" and "ESC O" share; SS3 may carry the modifier alone.
  const int ss3_mods = q.intro == 'O' && q.count == 1 ? q.param(0, 1) - 1 : mods;
  const int m = ss3_mods | (alt_ ? kModAlt : 0);
  switch (q.final) {
    case 'A':
      Key(Edit(kUp, m), out);
      return;
    case 'B':
      Key(Edit(kDown, m), out);
      return;
    case 'C':
      Key(Edit(kRight, m), out);
      return;
    case 'D':
      Key(Edit(kLeft, m), out);
      return;
    case 'H':
      Key(Edit(kHome, m), out);
      return;
    case 'F':
      Key(Edit(kEnd, m), out);
      return;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      Key(Function(q.final - 'P' + 1, m), out);
      return;
    default:
      break;
  }
  if (q.intro != 'O') return;
  // The keypad in application mode.
  if (q.final == 'M') {
    Key(kKeyEnter, out);
    return;
  }
  static constexpr char kKeypad[] = "*+,-./0123456789";  // 'j' to 'y'
  if (q.final >= 'j' && q.final <= 'y') {
    Key(key_of_char(kKeypad[q.final - 'j']), out);
  } else if (q.final == 'X') {
    Key(key_of_char('='), out);
  }
}

}  // namespace pc
