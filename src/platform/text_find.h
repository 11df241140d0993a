// Finding a typed text in bytes: the text prepared for a code page 437 or a
// UTF-8 text (smart case, letters folded), and a scan that filters on two of
// its rarest bytes with vector compares, then checks each candidate whole.
// Pure: no host, no screen; the viewer and the file list feed it their bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

constexpr int kFindMaxChars = 64;                 // characters of a text to find
constexpr int kFindMaxBytes = 4 * kFindMaxChars;  // its bytes in UTF-8 at most
constexpr size_t kFindNone = ~size_t{0};          // no match
constexpr int kFindVariants = 4;                  // bytes the filter tries at a position

// The lower case of a letter of the Latin, Greek or Cyrillic scripts (final
// sigma as sigma), where both forms take as many UTF-8 bytes; every other
// character as it is.
char32_t fold_char(char32_t c);
// Whether c is a capital letter: one whose lower case differs.
bool is_capital(char32_t c);
// Code page 437 byte b folded as fold_char folds its character.
uint8_t fold_cp437(uint8_t b);

struct FindNeedle {
  uint8_t bytes[kFindMaxBytes];   // the text as the searched bytes, folded unless exact
  uint32_t len;                   // bytes; 0: the text matches nothing
  bool exact;                     // it has a capital: bytes compare as they are
  bool utf8;                      // the searched bytes are UTF-8 (else code page 437)
  char32_t chars[kFindMaxChars];  // UTF-8 and folded: the folded characters
  uint8_t char_len[kFindMaxChars];
  uint32_t char_count;
  // The filter: two byte positions of the text and the bytes a match may have there.
  uint32_t pos[2];
  uint8_t set[2][kFindVariants];
  uint8_t set_len[2];
  uint8_t accept[2][256];  // 1 for the bytes of set, or every byte when set_len is 0
};

// Prepares `n` typed characters for finding in a code page 437 text or a
// UTF-8 one. Smart case: a text with no capital matches any case, one with a
// capital matches exactly. A code page 437 text is searched for the text's
// code page 437 bytes; a character the code page lacks leaves len 0.
void find_prepare(const char32_t* chars, size_t n, bool utf8, FindNeedle* out);

// Whether a match starts at p (needle.len bytes readable there).
bool find_match_at(const FindNeedle& needle, const uint8_t* p);
// The first match starting at or after `from` that lies wholly in buf[0, size).
size_t find_forward(const FindNeedle& needle, const uint8_t* buf, size_t size, size_t from);
// The last match starting before `before` that lies wholly in buf[0, size).
size_t find_backward(const FindNeedle& needle, const uint8_t* buf, size_t size, size_t before);

}  // namespace pc
