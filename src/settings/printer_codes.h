// The printer control codes editor and the table of printers.
#pragma once
#include <cstdint>

void PrinterCodesEditor();
void EditPrinterCode(uint8_t* code);
void ShowCodeLists();
void PrinterTable();
