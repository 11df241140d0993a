// The text layout engine: print modes, margins, tabs, line numbers, word wrap,
// page ends and page ranges, from an input block into the text buffer.
#pragma once
#include <cstdint>

constexpr int kInputBlockSize = 3200;  // bytes
constexpr int kTabWidth = 8;           // columns between tab stops
constexpr int kLineNumberWidth = 6;    // five digits and a blank
constexpr int kMinWrapMargin = 20;     // word breaks need a right margin in force of at least this

extern uint8_t input_block[kInputBlockSize];
extern uint16_t block_length;
extern uint8_t range_done;
// Off, every character takes the path that handles one at a time, instead of
// the loops that take runs of ordinary characters at once. Both print the
// same; the tests compare them.
extern bool layout_runs;

struct LayoutState {
  uint16_t left_in_force;   // L, chosen at every block start
  uint16_t right_in_force;  // R, 0 = no right margin
  uint16_t column;
  uint16_t line_count;   // lines on the current page
  uint16_t line_number;  // the next line number to print
  uint8_t blank_run;     // line ends since the last text character
  uint8_t after_line_end;
  uint8_t wrapped;
  uint8_t last_char;  // the last character other than CR and LF; 12 after every page end
  uint8_t first_line_pending;
};
extern LayoutState layout;

// The margins in force for the settings now: the left one, and the right one
// for the text (the line numbers' columns taken off), 0 when none is in force.
void MarginsInForce(uint16_t* left, uint16_t* right);
void FormatBlock();
// After the last block: the bytes of a UTF-8 sequence cut by the file's end
// print as U+FFFD each, as they would before other bytes.
void FinishText();
void LineStart();
void PageEnd();
void WrapLine();
