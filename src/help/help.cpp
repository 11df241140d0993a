// Placeholder definitions until this module is written.
#include "help/help.h"

uint8_t help_kind{};
void HelpMenu() {}
void HelpScreen() {}
void KeyHelpScreen() {}
