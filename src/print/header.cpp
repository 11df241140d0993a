// Placeholder definitions until this module is written.
#include "print/header.h"

void WriteHeader() {}
void WriteDate() {}
void WriteTime() {}
void WriteDecimal(uint16_t, uint8_t) {}
uint8_t TranslateBoxChar(uint8_t) { return {}; }
void WritePrinterString(const char*) {}
