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
// Appends a pasted character (code page 437), queued in order with the keys;
// see take_pasted().
bool push_pasted(uint8_t c);
// Appends a character beyond the code page's keys, typed or pasted; see take_char().
bool push_char(char32_t c);
// While the screen cannot be shown (a terminal too small) no key may act
// unseen: every key is dropped except the Quit keys, Q and Ctrl-C, which end
// the program in order (frontend::orderly_quit) once it waits for input.
constexpr bool quits_while_unseen(uint16_t code) {
  const uint8_t c = uint8_t(code & 0xFF);
  return c == 'q' || c == 'Q' || c == 0x03;
}
// Keys in the ring and the backlog together.
size_t pending();

}  // namespace pc::keyboard
