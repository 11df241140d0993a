// Placeholder until the headless harness is written.
#include "harness.h"
