// The print job: marked files or the file under the cursor, copies, page
// range, single sheets, the status box and the page-count preview.
#pragma once
#include <cstdint>

extern uint16_t page_number;

void RunJob();
void ConfirmFile();
void AskPageRange();
void AskCopies();
void PageCountPreview();
// Clears the per-job flags and sets the page counter to 1 (the print wrapper's first step).
void ResetJobState();
