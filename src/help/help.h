// The Help pull-down and the help screens.
#pragma once
#include <cstdint>

extern uint8_t help_kind;

void HelpMenu();
void HelpScreen();
void KeyHelpScreen();
