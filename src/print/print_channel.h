// The printer channel: the control and text buffers, printer code strings,
// form feeds, single-sheet prompts, the Esc check, the printer port and the
// redirect to a file.
#pragma once
#include <cstdint>

#include "platform/keyboard.h"

constexpr int kTextBufferSize = 19202;    // bytes: the formatted text of one input block
constexpr int kControlBufferSize = 6400;  // bytes: codes, header lines, top and final line ends
constexpr int kCodeMaxBytes = 9;          // a printer code string sends at most nine values

extern uint8_t abort_request;  // 0 go on, 1 abort this file, 2 abort all, 4 stopped at a sheet
// The answer to the abort question asked while the printer kept a write
// waiting: 1, the rest of the file goes nowhere; 2, the job was ended with the
// printer's (nothing more is sent). Every Esc check gives it as abort_request
// until the next file (1) or the next job (2) starts.
extern uint8_t waiting_abort;
extern uint8_t counting_only;  // the page-count preview runs: nothing is written
extern uint8_t text_write_failed;
// 1 while a file read as UTF-8 prints: its text goes out as it is, and the
// program's own glyphs (header box, box characters) go out as UTF-8 too. The
// printer port is told (pc::printer_text_utf8) and converts for its receiver.
extern uint8_t text_utf8;
extern uint8_t print_to_file;  // the output goes to a redirect file
inline uint8_t& redirecting = print_to_file;
extern uint8_t text_buffer[kTextBufferSize];
extern uint8_t control_buffer[kControlBufferSize];
extern uint16_t sheet_number;
extern uint8_t first_sheet;
// "Lpt1" or "Lpt2", following printer_port; the print wrapper opens it.
extern const char* device_name;
// 1 after a write that DOS accepted but that wrote fewer bytes than asked
// (a full disk); the redirect command reports it.
extern uint8_t printer_short_write;

// Where every write of the channel goes. The default writes to printer_handle
// with one DOS write and fails on an error or a short write; tests install
// their own to capture the stream.
using ChannelWriter = bool (*)(const uint8_t* bytes, uint32_t count);
extern ChannelWriter channel_writer;
bool DosChannelWrite(const uint8_t* bytes, uint32_t count);

// The put position: inside control_buffer, or inside text_buffer while a block
// is formatted. put_limit is the end of that buffer.
extern uint8_t* put_pos;
extern uint8_t* put_limit;
// Called when the current buffer is full: writes out what can no longer
// change and makes room, so no byte is ever lost or reordered.
void PutOverflow();
inline void PutByte(uint8_t b) {
  if (put_pos == put_limit) PutOverflow();
  *put_pos++ = b;
}

// A glyph of the program's own, in code page 437: as UTF-8 while text_utf8.
void PutGlyph(uint8_t b);

void FlushControl();
void SendCode(const uint8_t* code);
void SendStartCodes();
void SendFormFeed(bool page_end_mark);
void SendEndCode();
void WriteTextBlock(uint16_t count);
void SheetPrompt();
// Before the printer closes: its command may still be at work on the job (lp
// handing it to the server, a slow pipe). Meanwhile Esc brings the abort
// question, and an abort ends the job with its command.
void FinishPrinterJob();

// The Esc check after every formatted character: without a waiting key it
// costs one cheap keyboard peek.
void CheckEscapeKey();
inline void CheckEscape() {
  abort_request = waiting_abort;
  uint16_t code;
  if (waiting_abort == 0 && pc::int16_peek_key_quick(&code)) CheckEscapeKey();
}

// Output to a regular file is gathered into large writes while on (a redirect
// file); FlushGatheredWrites writes out the rest, turns it off and is false when
// that last write failed.
void GatherFileWrites(bool on);
bool FlushGatheredWrites();

// The text buffer while a block is formatted (used by the layout engine).
// Positions are counted from the start of the block's output, so they stay
// valid when the buffer is written out early or emptied while pages are skipped.
extern uint32_t text_base;  // position of text_buffer[0]
// Bytes before this position are final; PutOverflow writes them out.
extern uint32_t text_hold;
// Set when Esc at a sheet prompt dropped the rest of the block's text.
extern uint8_t text_stopped;
void BeginTextBlock();
inline uint32_t TextPos() { return text_base + uint32_t(put_pos - text_buffer); }
// Drops the text after position p (never before the bytes still held).
void TruncateText(uint32_t p);
// Empties the text buffer (the pages before a page range's start).
void DiscardText();
// Makes room for at least n more bytes of text when n is small; returns the room.
uint32_t TextRoom(uint32_t n);
// Ends block formatting: the put position returns to the control buffer.
void EndTextBlock();
