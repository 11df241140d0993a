// The front end's side of the mouse driver: the host's mouse events go in, and
// the text pointer comes out for presenting.
#pragma once
#include <cstdint>

namespace pc::mouse {

// Whether a driver is installed and how many buttons it reports; set by the
// front end before the program's reset.
void set_present(bool present, uint16_t buttons);

// Host events at a text cell; the position reported is the cell itself (kept on
// the screen), not clamped to the limits, which confine only the drawn pointer.
// `bits` are the button bits (1 left, 2 right, 4 middle).
void host_move(int row, int col);
void host_press(uint8_t bits, int row, int col);
void host_release(uint8_t bits, int row, int col);

// Whether a button is held (as last reported by the host).
bool buttons_held();

// Where the text pointer shows, when it does (inside the limits): the cell and
// the masks to apply.
struct Pointer {
  bool shown;
  int row, col;
  uint16_t screen_mask, pointer_mask;
};
Pointer pointer();
// The cell as presented under the pointer.
inline uint16_t apply_pointer(uint16_t cell, const Pointer& p) {
  return uint16_t((cell & p.screen_mask) ^ p.pointer_mask);
}

}  // namespace pc::mouse
