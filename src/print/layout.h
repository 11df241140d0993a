// The text layout engine: print modes, margins, tabs, line numbers, word wrap,
// page ends and page ranges, from an input block into the text buffer.
#pragma once
#include <cstdint>

constexpr int kInputBlockSize = 3200;  // bytes

extern uint8_t input_block[kInputBlockSize];
extern uint16_t block_length;
extern uint8_t range_done;

void FormatBlock();
void LineStart();
void PageEnd();
void WrapLine();
