// Placeholder definitions until this module is written.
#include "settings/settings_screen.h"

void SetMenu() {}
void SettingsScreen() {}
void CyclePrintMode() {}
void ToggleHeader() {}
void ToggleSingleSheet() {}
void ToggleRedirectCodes() {}
void ToggleSnow() {}
void ToggleCopyDate() {}
void ToggleBoxGraphics() {}
void ToggleAutoMark() {}
void ToggleSound() {}
void ToggleHeaderQuietly() {}
void StartExitOptions() {}
