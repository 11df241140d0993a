// The Set pull-down, the DEFAULT SETTINGS screen and the option toggles.
#pragma once

void SetMenu();
void SettingsScreen();
void CyclePrintMode();
void ToggleHeader();
void ToggleSingleSheet();
void ToggleRedirectCodes();
void ToggleSnow();
void ToggleCopyDate();
void ToggleBoxGraphics();
void ToggleAutoMark();
void ToggleSound();
void ToggleHeaderQuietly();
void StartExitOptions();
