// The Help pull-down and the help screens.
#pragma once
#include <cstdint>

// Which screen KeyHelpScreen shows: 0 Alt keys, 2 Ctrl keys, 3 mouse; back to 0
// after every showing.
extern uint8_t help_kind;
constexpr uint8_t kHelpAltKeys = 0, kHelpCtrlKeys = 2, kHelpMouse = 3;

void HelpMenu();
void HelpScreen();
void KeyHelpScreen();
