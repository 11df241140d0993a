// The BIOS keyboard: interrupt 16h services over a buffer of 16-bit codes
// (scan code high byte, character low byte), fed by the front end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// AH=00h: waits for a key and removes it from the buffer. Waiting never spins:
// the front end sleeps on terminal input.
uint16_t int16_read_key();
// AH=01h: true when a key is waiting (its code in *code), without removing it.
// Cheap enough to call for every byte printed: the front end reads the terminal
// at most every few milliseconds. Loops that wait call int28_idle() as well.
bool int16_peek_key(uint16_t* code);
namespace keyboard_detail {
extern size_t keys_waiting;        // keys in the buffer
extern uint32_t quick_peeks_left;  // quick peeks before the front end is asked again
constexpr uint32_t kQuickPeekEvery = 4096;
}  // namespace keyboard_detail

// int16_peek_key for loops that test after every character (the print
// engine's Esc check): answers from the buffer, and asks the front end for new
// input only every kQuickPeekEvery calls, so a test costs a few instructions.
inline bool int16_peek_key_quick(uint16_t* code) {
  if (keyboard_detail::keys_waiting == 0 && keyboard_detail::quick_peeks_left != 0) {
    --keyboard_detail::quick_peeks_left;
    return false;
  }
  keyboard_detail::quick_peeks_left = keyboard_detail::kQuickPeekEvery;
  return int16_peek_key(code);
}

// n quick peeks in one: true (and all n spent) when no key waits and none of
// them would ask the front end, so each would have found nothing.
inline bool int16_quick_peeks_find_nothing(uint32_t n) {
  if (keyboard_detail::keys_waiting != 0 || keyboard_detail::quick_peeks_left < n) return false;
  keyboard_detail::quick_peeks_left -= n;
  return true;
}

// Pasted text is not typed keys: the front end queues its characters in order
// with the keys, and only an open line entry takes them, with this, when one is
// next (true, the code page 437 character in *c). Every other reader of the
// keyboard drops them, so a paste never acts as a command.
bool take_pasted(uint8_t* c);
// A character beyond code page 437's keys (typed or pasted) when one is next:
// only a find's entry takes them, every other reader drops them.
bool take_char(char32_t* c);

// Sets the buffer's tail to its head (0040:001C := 0040:001A).
void bios_flush_keys();
// The shift-state word at 0040:0017.
uint16_t bios_get_shift_state();
void bios_set_shift_state(uint16_t flags);

}  // namespace pc
