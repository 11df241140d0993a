// Placeholder definitions until this module is written.
#include "viewer/viewer.h"

void view_menu() {}
void view_file(const char*) {}
