// The Print pull-down and the print options, the margins screen and its prompts.
#pragma once
#include <cstdint>

extern uint8_t print_target;  // 0 nothing, 3 redirect to a file, other: print now

void PrintMenu();
void TogglePica();
void ToggleNlq();
void ToggleCompress();
void ToggleSpecial();
void MarginsScreen();
void AskPageLength();
void AskMargins();
void AskCompressMargins();
