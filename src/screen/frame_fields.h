// The fields of the file list's frame that other screens redraw: the margins
// on row 3 and the status line of row 24, and the option toggles that redraw
// their own field when they flip.
#pragma once
#include <cstdint>

// Only the two margins on row 3 (after a screen that may have changed them).
void DrawMargins();
// Row 24: the toggles and their indicators.
void DrawStatusLine();
// A status-line indicator: on in color_cursor, off in color_highlight.
void DrawIndicator(int col, uint8_t glyph, bool on);

// The status-line toggles: each redraws its indicator on row 24.
void ToggleBoxGraphics();
void ToggleAutoMark();
void ToggleSound();
// The header without a field to redraw (the status line's click).
void ToggleHeaderQuietly();
// The header; outside the Set menu it redraws the print menu's header field.
void ToggleHeader();
