// Code page 437: the PC's character set, to and from Unicode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The glyph of each byte as the PC shows it (00h-1Fh as the graphic symbols).
extern const char32_t kCp437ToUnicode[256];
// The byte that shows c; false when code page 437 has no such character.
bool unicode_to_cp437(char32_t c, uint8_t* byte);
// A code page 437 byte string as UTF-8; `controls_as_glyphs` false keeps bytes
// below 20h (and 7Fh) as they are, for printing.
std::string cp437_to_utf8(std::string_view bytes, bool controls_as_glyphs);
// Decodes one UTF-8 sequence at s (n bytes available); returns its length, 0 when
// it is not valid UTF-8 (then *c is undefined).
size_t utf8_decode(const char* s, size_t n, char32_t* c);
// Appends the UTF-8 form of c.
void append_utf8(std::string* out, char32_t c);

}  // namespace pc
