// The BIOS keyboard: interrupt 16h services over a buffer of 16-bit codes
// (scan code high byte, character low byte), fed by the front end.
#pragma once
#include <cstdint>

namespace pc {

// AH=00h: waits for a key and removes it from the buffer. Waiting never spins:
// the front end sleeps on terminal input.
uint16_t int16_read_key();
// AH=01h: true when a key is waiting (its code in *code), without removing it.
// Cheap enough to call for every byte printed: the front end reads the terminal
// at most every few milliseconds. Loops that wait call int28_idle() as well.
bool int16_peek_key(uint16_t* code);
// Sets the buffer's tail to its head (0040:001C := 0040:001A).
void bios_flush_keys();
// The shift-state word at 0040:0017.
uint16_t bios_get_shift_state();
void bios_set_shift_state(uint16_t flags);

}  // namespace pc
