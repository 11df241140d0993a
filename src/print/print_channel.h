// The printer channel: the control and text buffers, printer code strings,
// form feeds, single-sheet prompts, the Esc check, the printer port and the
// redirect to a file.
#pragma once
#include <cstdint>

constexpr int kTextBufferSize = 19202;  // bytes

extern uint8_t abort_request;
extern uint8_t counting_only;
extern uint8_t text_write_failed;
extern uint8_t print_to_file;  // the output goes to a redirect file
extern uint8_t text_buffer[kTextBufferSize];

void PutByte(uint8_t b);
void FlushControl();
void SendCode(const uint8_t* code);
void SendStartCodes();
void SendFormFeed(bool page_end_mark);
void SendEndCode();
void WriteTextBlock(uint16_t count);
void SheetPrompt();
void CheckEscape();
void TogglePrinterPort();
void RedirectToFile();
void FormFeedCommand();
