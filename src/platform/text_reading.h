// How the bytes of a text file are read: as UTF-8 characters or, as on the PC,
// one code page 437 character per byte. Decided once, when a file is opened.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

enum class TextReading : uint8_t { kCp437, kUtf8 };

constexpr uint32_t kReadingSample = 64 * 1024;  // bytes from the start of a file

// A sample (the first kReadingSample bytes of a file, or all of a smaller one)
// is UTF-8 text when it is valid UTF-8, a sequence cut by its end aside, and
// holds at least one multi-byte sequence.
TextReading reading_of_sample(const uint8_t* data, size_t n);

// The length a UTF-8 lead byte announces, 0 for a byte that cannot begin a sequence.
size_t utf8_sequence_length(uint8_t b);

// Whether the n bytes at s (fewer than its lead byte announces) can begin a
// valid UTF-8 sequence.
bool utf8_valid_prefix(const uint8_t* s, size_t n);

// The reading of the file open on `handle`, from its sample; the file position
// stays where it was. QUILCODEPAGE=437 in the environment reads every file as
// code page 437.
TextReading file_text_reading(uint16_t handle);

// The code page 437 byte nearest to c: its own byte when code page 437 has it,
// else a letter without its accent or a plain punctuation mark, else '?'.
uint8_t nearest_cp437(char32_t c);

// UTF-8 text to code page 437 for a printer that takes the PC's bytes, carried
// across calls so a character split between two writes converts whole.
// Characters code page 437 lacks become '?' (two for a wide one, none for a
// combining mark); bytes that are not UTF-8 (printer codes) pass unchanged.
class Utf8ToCp437 {
 public:
  void convert(std::string_view in, std::string* out);
  // The bytes of a sequence still open at the end of the stream, unchanged.
  void finish(std::string* out);

 private:
  char held_[4] = {};
  size_t held_len_ = 0;
};

}  // namespace pc
