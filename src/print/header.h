// The page header box, dates and times, decimal fields and box characters.
#pragma once
#include <cstdint>

void WriteHeader();
void WriteDate();
void WriteTime();
void WriteDecimal(uint16_t value, uint8_t digits);
uint8_t TranslateBoxChar(uint8_t c);
void WritePrinterString(const char* s);
