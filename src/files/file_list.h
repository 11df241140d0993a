// The file list page: 114 slots of names with their glyphs and colours, the
// cursor, marks, copies per slot and paging.
#pragma once
#include <cstdint>

constexpr int kSlotCount = 114;
constexpr int kListTop = 5, kListBottom = 23;

extern char current_name[66];
extern uint8_t slot_copies[kSlotCount];
extern uint8_t mark_table[kSlotCount];
extern uint16_t next_shown;
extern uint8_t page_full;
extern uint8_t last_slot_row, last_slot_col;
extern uint8_t list_nonempty;
extern uint8_t page_wrapped;

// Index into slot_copies of the slot at (row, col): row by row.
int slot_index(int row, int col);

void ShowPageFromTop();
void ShowPage();
void DrawEntry(uint16_t entry);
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
void ToggleMarkAll();
void ClearMarkTable();
// The mouse-to-slot rule: the slot under the pointer becomes the cursor slot.
void mouse_pick_cell();
