// Placeholder definitions until this module is written.
#include "print/print_menu.h"

uint8_t print_target{};
void PrintMenu() {}
void TogglePica() {}
void ToggleNlq() {}
void ToggleCompress() {}
void ToggleSpecial() {}
void MarginsScreen() {}
void AskPageLength() {}
void AskMargins() {}
void AskCompressMargins() {}
