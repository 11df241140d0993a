// The printer control codes editor and the table of printers.
#pragma once
#include <cstdint>

void PrinterCodesEditor();
// Edits one of the seven code strings of the settings record (init, form feed,
// special, pica, compress, NLQ, end); any other pointer is ignored.
void EditPrinterCode(uint8_t* code);
void ShowCodeLists();
void PrinterTable();

// The built-in printers, in the order of the table screen (keys 1-9, A-I): the
// init, pica, NLQ and compress strings one after the other, each ended by 255.
constexpr int kPrinterCount = 18;
extern const uint8_t kPrinterTable[kPrinterCount][24];
// Installs printer n (0 to 17): copies its four strings, each through its 255,
// over the record's (the bytes behind keep their values) and sets the end code
// to the reset command 27 64 when the init code starts with it, else switches it off.
void InstallPrinter(int n);
