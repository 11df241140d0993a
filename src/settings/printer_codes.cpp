// Placeholder definitions until this module is written.
#include "settings/printer_codes.h"

void PrinterCodesEditor() {}
void EditPrinterCode(uint8_t*) {}
void ShowCodeLists() {}
void PrinterTable() {}
