// The print job: marked files or the file under the cursor, copies, page
// range, single sheets, the status box and the page-count preview.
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

// Where a job's files come from without a file list (printing from the shell):
// sets current_name and copies_left for the next file; false when none is left.
// Null: the list's marked files, else the file under the cursor.
using JobFileSource = bool (*)();
extern JobFileSource job_files;

void RunJob();
// One copy of current_name: top line ends, header, text, final line end and
// form feed; false when the job ends with it (an error, or Esc for all).
bool PrintCopy();
void ConfirmFile();
void AskPageRange();
void AskCopies();
void PageCountPreview();
// Clears the per-job flags and sets the page counter to 1, before every print command.
// Also clears the failure state and makes the cursor slot (cur_row, cur_col) the
// job's status_slot.
void ResetJobState();
// Closes the input file if it is open.
void CloseInputFile();
