// The display adapter and DOS version found at start-up.
#pragma once
#include "state/program_state.h"

// Takes the adapter from the platform (there are no adapter ports to probe here)
// and reads the DOS version.
void detect_adapter();
