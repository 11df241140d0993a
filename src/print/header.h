// The page header box, dates and times, decimal fields and box characters.
#pragma once
#include <cstdint>

// 1: WriteDate, WriteTime and WriteDecimal put their bytes to the printer
// (PutByte); 0: they write to the screen at the current position.
extern uint8_t to_printer;
// 1: WriteDecimal shows leading zeros (the minutes); 0: as blanks.
extern uint8_t decimal_zero_fill;

void WriteHeader();
void WriteDate();
void WriteTime();
void WriteDecimal(uint16_t value, uint8_t digits);
uint8_t TranslateBoxChar(uint8_t c);
void WritePrinterString(const char* s);
