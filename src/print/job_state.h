// The state of the print job in progress, read and set by the job, the layout
// engine, the page header and the printer channel.
#pragma once
#include <cstdint>

struct SlotPos {
  uint8_t row, col;
};

// PrintJobState (print_now and page_range_print are the main loop's).
extern uint16_t start_page;
extern uint16_t last_page;
extern uint8_t skipping;  // the pages before start_page are formatted, not written
extern uint16_t page_number;
extern int16_t copies_left;
extern uint8_t single_file;
extern uint8_t marks_used;
extern SlotPos status_slot;  // the file-list slot under the cursor when the command started
extern SlotPos counter_pos;  // where the preview shows the running page number
extern uint16_t input_handle;
extern uint8_t input_open;  // input_handle is an open file
