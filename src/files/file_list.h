// The file list page: 114 slots of names with their glyphs and colours, the
// cursor, marks, copies per slot and paging. The cursor slot is the screen
// position (cur_row, cur_col): the first cell of the slot.
#pragma once
#include <cstdint>

#include "state/selection.h"

// Glyph cells (code page 437) of the slot kinds.
constexpr uint8_t kGlyphPlain = 0xB3, kGlyphToday = 0xFD, kGlyphDirectory = 0xB4,
                  kGlyphMarked = 0x11, kGlyphMarkedToday = 0x1B, kGlyphDeleted = 0xB1;
constexpr uint8_t kAttrDeleted = 0x4E;  // yellow on red

extern uint8_t mark_table[kSlotCount];
extern uint32_t next_shown;
extern uint8_t page_full;
extern uint8_t page_wrapped;

void ShowPageFromTop();
void ShowPage();
void DrawEntry(uint32_t entry);
// Moves the cursor to the next slot in fill order. At the end of the page the
// cursor stays and page_full is set; otherwise page_full is cleared, so callers
// walking the page read page_full after each call.
void AdvanceSlot();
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
void PageDown();
// The page whose first entry is `first` (a multiple of 114), drawn as PgDn
// draws the next one; the first page counts as started again.
void ShowPageOf(uint32_t first);
void ToggleMarkAll();
// Every slot's copies count back to 1 (each re-read of the directory).
void ClearMarkTable();
// The mouse-to-slot rule: the slot under the pointer becomes the cursor slot.
void mouse_pick_cell();

// Slot queries on the screen page.
bool slot_is_empty(int row, int col);
uint8_t slot_glyph(int row, int col);
bool slot_is_marked(int row, int col);  // glyph 11h or 1Bh

// The mouse-to-slot rule with its result: 0 the cursor stayed (no slot, or an
// empty one), 1 it moved, 2 the pointer is on the cursor slot already (Enter).
uint8_t MouseToSlot();
