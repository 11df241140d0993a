// The slots of the file list page as the screen holds them: a slot's name and
// glyph read back from its cells, its colour by kind, marks, and the cursor's
// moves from slot to slot. The cursor slot is the screen position (cur_row,
// cur_col): the first cell of the slot.
#pragma once
#include <cstdint>

// Glyph cells (code page 437) of the slot kinds, right of the 12 name cells.
constexpr int kGlyphOffset = 12;
constexpr uint8_t kGlyphPlain = 0xB3, kGlyphToday = 0xFD, kGlyphDirectory = 0xB4,
                  kGlyphMarked = 0x11, kGlyphMarkedToday = 0x1B, kGlyphDeleted = 0xB1;
constexpr uint8_t kAttrDeleted = 0x4E;  // yellow on red

// Slot queries on the screen page.
bool slot_is_empty(int row, int col);
uint8_t slot_glyph(int row, int col);
bool slot_is_marked(int row, int col);  // glyph 11h or 1Bh
// The cursor is on the last slot the page drew.
bool AtLastSlot();

void ReadSlotName();
void PaintSlot(uint8_t attr);
void ToggleMark();
// Moves the cursor (cur_row, cur_col) to the next marked slot; false when none is left.
bool NextMarkedSlot();
void CursorDown();
void CursorUp();
void CursorLeft();
void CursorRight();
void CursorHome();
void CursorEnd();

// The mouse-to-slot rule: the slot under the pointer becomes the cursor slot.
void mouse_pick_cell();
// The mouse-to-slot rule with its result: 0 the cursor stayed (no slot, or an
// empty one), 1 it moved, 2 the pointer is on the cursor slot already (Enter).
uint8_t MouseToSlot();
