// A pull-down of the menu bar run from its description (the Set and Help
// menus), and small pieces the settings and help screens share: putting the
// output position back, writing a text at a place, waiting for a key.
#pragma once
#include <cstdint>

#include "screen/popup.h"

// RestoreScreen, and the hardware cursor back on the output position.
void RestoreScreenState(const SavedScreen& s);

// Writes a mark-up text at (row, col) in attr, with col as the new-line edge.
void WriteAt(int row, int col, uint8_t attr, const char* text);
// Writes one cell at (row, col).
void PutAt(int row, int col, uint8_t attr, uint8_t c);

// Waits for a key, polling without spinning; returns its BIOS code.
uint16_t WaitKey();

// One pull-down of the menu bar: its window, its items (a mark-up text with
// the items on every second row), its neighbours, and what its items do.
struct PulldownMenu {
  uint8_t number;                    // menu_choice while it is open
  uint8_t top, left, bottom, right;  // window, frame included
  uint8_t join_col;                  // the corner that joins it to its title
  uint8_t text_col;                  // column of the item texts
  uint8_t first_row;                 // row of item 1
  uint8_t item_count;
  const char* items;
  uint8_t left_choice, right_choice;     // menu_choice for Left and Right arrow
  uint8_t (*item_of_key)(uint16_t key);  // the item a key names, 0 for none
  bool (*act)(uint8_t item);             // runs an item; true ends the menu
  bool bar_home_after_act;               // the bar goes back to item 1 after an item ran
};
void RunPulldown(const PulldownMenu& m);
