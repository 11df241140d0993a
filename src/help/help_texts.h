// The fixed texts of the help screens.
#pragma once
#include <cstdint>

struct HelpLine {
  uint8_t row;
  const char* text;
};

// A key screen: its title (every character shown highlighted), what follows the
// title on the frame line, and its key lines.
struct KeyScreenText {
  const char* title;
  const char* title_tail;
  const HelpLine* lines;
  int line_count;
};
extern const KeyScreenText kAltKeyScreen, kCtrlKeyScreen, kMouseScreen;

// A row of the main help screen's key list: the label, the number of leader
// characters after it, and the explanation.
struct HelpKeyRow {
  uint8_t row;
  const char* label;
  uint8_t leader;
  const char* explanation;
};
extern const HelpKeyRow kHelpKeyRows[19];
extern const char kHelpIntro[];
