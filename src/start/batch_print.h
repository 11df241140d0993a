// Printing from the shell: `quillmate print` runs the print job on each file
// with the settings file's settings and the options over them, with no screen.
#pragma once
#include "start/command_line.h"

// Prints (or counts) as asked and returns the exit status: 0 all done, 1 a file
// or the printer failed. The settings file is read, never written.
int RunBatchPrint(const PrintOptions& options);
