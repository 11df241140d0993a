// Placeholder definitions until this module is written.
#include "print/print_job.h"

uint16_t page_number{};
void RunJob() {}
void ConfirmFile() {}
void AskPageRange() {}
void AskCopies() {}
void PageCountPreview() {}
void ResetJobState() {}
