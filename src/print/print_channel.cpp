// Placeholder definitions until this module is written.
#include "print/print_channel.h"

uint8_t abort_request{};
uint8_t counting_only{};
uint8_t text_write_failed{};
uint8_t print_to_file{};
uint8_t text_buffer[kTextBufferSize]{};
void PutByte(uint8_t) {}
void FlushControl() {}
void SendCode(const uint8_t*) {}
void SendStartCodes() {}
void SendFormFeed(bool) {}
void SendEndCode() {}
void WriteTextBlock(uint16_t) {}
void SheetPrompt() {}
void CheckEscape() {}
void TogglePrinterPort() {}
void RedirectToFile() {}
void FormFeedCommand() {}
