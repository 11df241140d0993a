// The printer commands that run outside a print job's formatting: the printer
// port toggle, Redirect to file (a whole job into a file) and Form Feed.
#include "print/print_commands.h"

#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/printer_job.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/popup.h"
#include "screen/screen_writer.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/settings_record.h"

void TogglePrinterPort() {
  uint8_t port = uint8_t(settings.printer_port + 1);
  if (port >= 2) port = 0;
  settings.printer_port = port;
  device_name = port != 0 ? "Lpt2" : "Lpt1";
  settings.printer_device_ref = port != 0 ? 0xE1F0 : 0xE1F5;
  uint16_t handle;
  if (pc::int21_open(device_name, 1, &handle)) {
    printer_handle = handle;
    pc::int21_close(handle);
  }
  CloseInputFile();
}

namespace {

constexpr int kReasonWidth = 74;  // columns for the reason inside the box

// A name ending in ".PDF" (any case): the redirect writes a PDF.
bool NamesPdf(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 4 && name[n - 4] == '.' && to_upper(uint8_t(name[n - 3])) == 'P' &&
         to_upper(uint8_t(name[n - 2])) == 'D' && to_upper(uint8_t(name[n - 1])) == 'F';
}

// A message in black on red over the top rows, the reason below it, until a key.
void ShowFailure(const char* text, const std::string& reason) {
  cur_attr = 0x40;
  set_window(1, 1, 3, 78);
  clear_window();
  WriteAt(2, 2, text);
  go_to(3, 3);
  for (size_t i = 0; i < reason.size() && i < kReasonWidth; ++i) put_char(uint8_t(reason[i]));
  beep(kToneError);
  wait_key_or_click();
}

}  // namespace

void RedirectToFile() {
  ResetJobState();
  redirecting = 1;
  uint8_t saved_single_sheet = settings.single_sheet;
  settings.single_sheet = 0;
  SavedScreen saved = SaveScreen();
  SlotPos cursor = status_slot;

  OpenFramed(0, 0, 4, 79, settings.color_highlight);
  WriteAt(0, 2, " Enter Filename to Redirect: > to:");
  cur_attr = settings.color_today;
  go_to(2, 1);
  set_cursor();
  cursor_show();
  read_line(path_buffer_redirect);
  cursor_hide();

  bool run = false, pdf = false, pdf_failed = false;
  uint16_t handle = 0;
  if (path_buffer_redirect.count != kCancelled && path_buffer_redirect.count != 0) {
    char* name = path_buffer_redirect.text;
    name[path_buffer_redirect.count] = 0;
    run = true;
    pdf = NamesPdf(name);
    uint8_t attr;
    if (pc::int21_get_attr(name, &attr)) {
      cur_attr = settings.color_highlight;
      WriteAt(3, 9, " File Exist!  Overwrite? (y/n)");
      for (;;) {
        uint8_t c = to_upper(uint8_t(read_key()));
        if (c == 27 || c == 'N') {
          run = false;
          break;
        }
        if (c == 'Y') break;
      }
    }
    if (run && pdf && !pc::pdf_create(name, &handle)) {
      run = false;
      pdf_failed = true;  // told as a printer that is not ready, with the reason
    } else if (run && !pdf && !pc::int21_create(name, 0, &handle)) {
      run = false;
      cur_attr = 0x4E;
      WriteAt(2, 8,
              pc::dos_error() == pc::kDosAccessDenied ? "WRITE PROTECT ON / Too many Files"
                                                      : "WRITE ERROR!  Disk in drive? ");
      beep(kToneError);
      delay(90);
    }
  }
  close_window();
  if (pdf_failed) ShowFailure(" Printer not ready. Press a key", pc::printer_failure_text());

  if (run) {
    printer_handle = handle;
    uint8_t attr = 0;
    GatherFileWrites(!pdf && pc::int21_get_attr(path_buffer_redirect.text, &attr) &&
                     (attr & (pc::kAttrSystem | pc::kAttrDirectory)) == 0);
    RunJob();
    if (settings.redirect_codes_off != 1) {
      SendEndCode();
      FlushControl();
    }
    // What is still gathered goes out before the file is closed; a write that
    // fails now leaves the file short of its end.
    if (!FlushGatheredWrites()) printer_short_write = 1;
    rescan_request = 1;
    // A PDF takes its name only here, once it is complete.
    const bool closed = pc::int21_close(handle);
    CloseInputFile();
    if (printer_short_write) {
      // The disk ran full: the file holds only part of the output.
      ShowFailure(" DISK FULL! Redirect file incomplete. Press a key", "");
    } else if (pdf && !closed) {
      ShowFailure(" Printer not ready. Press a key", pc::printer_failure_text());
    }
  }
  redirecting = 0;
  settings.single_sheet = saved_single_sheet;
  start_page = 1;
  page_number = 1;
  print_now = 0;
  page_range_print = 0;
  printer_error = 0;
  text_write_failed = 0;
  printer_short_write = 0;
  RestoreScreen(saved);
  cur_row = int8_t(cursor.row);
  cur_col = cursor.col;
  set_output_pos();
}

void FormFeedCommand() {
  uint16_t handle;
  if (pc::int21_open(device_name, 1, &handle)) {
    printer_handle = handle;
    waiting_abort = 0;
    EndTextBlock();
    SendCode(settings.printer_code_formfeed);
    FlushControl();
    FinishPrinterJob();
    pc::int21_close(handle);
  }
  SavedScreen saved = SaveScreen();
  OpenFramed(17, 22, 19, 40, settings.color_normal);
  WriteAt(18, 24, "Form Feed sent!");
  beep(kToneDone);
  delay(90);
  close_window();
  RestoreScreen(saved);
}
