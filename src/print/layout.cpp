// Placeholder definitions until this module is written.
#include "print/layout.h"

uint8_t input_block[kInputBlockSize]{};
uint16_t block_length{};
uint8_t range_done{};
void FormatBlock() {}
void LineStart() {}
void PageEnd() {}
void WrapLine() {}
