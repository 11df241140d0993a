// The file list page: drawing the directory's entries into its 114 slots,
// paging, marking all and the copies per slot. The cursor slot is the screen
// position (cur_row, cur_col): the first cell of the slot.
#pragma once
#include <cstdint>

#include "state/selection.h"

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
void PageDown();
// The page whose first entry is `first` (a multiple of 114), drawn as PgDn
// draws the next one; the first page counts as started again.
void ShowPageOf(uint32_t first);
void ToggleMarkAll();
// Every slot's copies count back to 1 (each re-read of the directory).
void ClearMarkTable();
