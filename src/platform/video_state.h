// What the front ends need of the video hardware beyond the BIOS services: the
// kind of display, the hardware cursor, and the screen as a viewer sees it.
#pragma once
#include <cstdint>

#include "platform/video.h"

namespace pc::video {

struct State {
  bool mono = false;  // an MDA-style monochrome display (B000h)
  uint8_t cursor_row = 0, cursor_col = 0;
  uint8_t cursor_start = 6, cursor_end = 7;  // start line 20h or more hides it
};
extern State state;

inline bool cursor_visible() { return state.cursor_start < 0x20; }

// The 16-bit cell (character low, attribute high) at row, col of video_ram.
inline uint16_t cell_at(int row, int col) {
  const int i = (row * kScreenCols + col) * 2;
  return uint16_t(video_ram[i] | (video_ram[i + 1] << 8));
}

}  // namespace pc::video
