// Placeholder definitions until this module is written.
#include "settings/colours.h"

void ColourScreen() {}
void EditBoxChars() {}
