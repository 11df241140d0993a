// The file list's page as the other screens and the print job see it: where
// its slots lie, the name being worked on, the copies of each slot and the last
// slot the page drew. The file list writes it; the slots' names and marks are
// the cells on the screen.
#pragma once
#include <cstdint>

constexpr int kSlotCount = 114;
constexpr int kListTop = 5, kListBottom = 23;
constexpr int kSlotRows = 19, kSlotColumns = 6;
constexpr int kSlotWidth = 13;  // 12 name cells and the glyph cell
constexpr int kFirstSlotCol = 1, kLastSlotCol = 66;

extern char current_name[66];
extern uint8_t slot_copies[kSlotCount];
extern uint8_t last_slot_row, last_slot_col;
extern uint8_t list_nonempty;

// Set when the file list's next pass must not repaint its cursor bar (the File
// menu closed over it, or the mouse help screen was reached from the main help
// screen); the file list clears it.
extern uint8_t skip_cursor_paint;

// Index into slot_copies of the slot at (row, col): row by row. Positions off
// the grid give the nearest slot, never an index outside the table.
int slot_index(int row, int col);
