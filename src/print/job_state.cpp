// The print job's state, as it stands before the first job.
#include "print/job_state.h"

#include "state/selection.h"

uint16_t start_page = 1;
uint16_t last_page = 1;
uint8_t skipping{};
uint16_t page_number = 1;
int16_t copies_left{};
uint8_t single_file{};
uint8_t marks_used{};
SlotPos status_slot{kListTop, kFirstSlotCol};
SlotPos counter_pos{18, 45};
uint16_t input_handle{};
uint8_t input_open{};
