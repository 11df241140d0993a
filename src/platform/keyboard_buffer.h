// The front end's side of the BIOS keyboard buffer: where decoded keys go in.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc::keyboard {

constexpr size_t kBufferKeys = 32;     // the BIOS ring the program sees
constexpr size_t kBacklogKeys = 4096;  // keys waiting for room (a long paste)

// Appends a key. When the ring is full it waits in a backlog and moves in as the
// program reads; only beyond the backlog is a key dropped (false).
bool push(uint16_t code);
// Keys in the ring and the backlog together.
size_t pending();

}  // namespace pc::keyboard
