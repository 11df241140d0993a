// Any byte stream into the key decoder, split at random points and with random
// delays: it must never crash, hang or emit an event it cannot stand behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/keydecode.h"

namespace {
constexpr int kLongestWaitMs =
    std::max(pc::KeyDecoder::kSequenceTimeoutMs, pc::KeyDecoder::kPasteQuietMs);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  pc::KeyDecoder decoder(data[0] & 1);
  std::vector<pc::InputEvent> out;
  int64_t now = 0;
  size_t i = 1;
  while (i < size) {
    // A control byte: chunk length (low nibble + 1) and a delay (high nibble x 8 ms).
    const uint8_t ctl = data[i++];
    size_t len = (ctl & 0x0F) + 1;
    if (len > size - i) len = size - i;
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), len), now, out);
    i += len;
    now += (ctl >> 4) * 8;
    decoder.tick(now, out);
    // No wait is longer than an unfinished sequence's or a paste without its end mark.
    if (decoder.timeout_ms(now) > kLongestWaitMs) abort();
  }
  decoder.tick(now + 10000, out);
  if (decoder.timeout_ms(now + 10000) != -1) abort();  // nothing may wait for ever
  for (const auto& e : out) {
    if (e.kind == pc::InputEvent::kKey && e.key == 0) abort();
    if (e.kind != pc::InputEvent::kKey && (e.row < 0 || e.col < 0)) abort();
  }
  return 0;
}
