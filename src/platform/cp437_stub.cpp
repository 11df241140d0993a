// Placeholder definitions until this module is written.
#include "platform/cp437.h"
namespace pc {
const char32_t kCp437ToUnicode[256] = {};
bool unicode_to_cp437(char32_t, uint8_t*) { return false; }
std::string cp437_to_utf8(std::string_view, bool) { return {}; }
size_t utf8_decode(const char*, size_t, char32_t*) { return 0; }
}  // namespace pc
