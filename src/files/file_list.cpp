// Placeholder definitions until this module is written.
#include "files/file_list.h"

char current_name[66]{};
uint8_t slot_copies[kSlotCount]{};
uint8_t mark_table[kSlotCount]{};
uint16_t next_shown{};
uint8_t page_full{};
uint8_t last_slot_row, last_slot_col;
uint8_t list_nonempty{};
uint8_t page_wrapped{};
int slot_index(int, int) { return {}; }
void ShowPageFromTop() {}
void ShowPage() {}
void DrawEntry(uint16_t) {}
void AdvanceSlot() {}
void ReadSlotName() {}
void PaintSlot(uint8_t) {}
void ToggleMark() {}
bool NextMarkedSlot() { return {}; }
void CursorDown() {}
void CursorUp() {}
void CursorLeft() {}
void CursorRight() {}
void CursorHome() {}
void CursorEnd() {}
void PageDown() {}
void ToggleMarkAll() {}
void ClearMarkTable() {}
void mouse_pick_cell() {}
