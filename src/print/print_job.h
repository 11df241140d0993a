// The print job: marked files or the file under the cursor, copies, page
// range, single sheets, the status box and the page-count preview.
#pragma once
#include <cstdint>

#include "print/job_state.h"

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
