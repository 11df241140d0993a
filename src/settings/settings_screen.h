// The Set pull-down, the DEFAULT SETTINGS screen and the option toggles.
#pragma once

void SetMenu();
void SettingsScreen();
void CyclePrintMode();
void ToggleSingleSheet();
void ToggleRedirectCodes();
void ToggleSnow();
void ToggleCopyDate();
void StartExitOptions();
