// The batch print: the settings, the options over them, the job's files one by
// one, and what the user is told on standard error.
#include "start/batch_print.h"

#include <cstring>
#include <string>

#include "platform/batch.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/host_files.h"
#include "platform/pdf_printer.h"
#include "platform/printer_job.h"
#include "platform/video.h"
#include "print/layout.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "screen/screen_writer.h"
#include "start/settings_file.h"
#include "start/video_detect.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

constexpr char kStdinName[] = "STDIN";  // the header's name for standard input
constexpr uint8_t kCounterCol = 45;     // the preview's page counter, 5 digits

struct Run {
  const PrintOptions* options = nullptr;
  bool page_range = false;
  size_t next = 0;            // the next argument to print
  std::string current;        // the argument being printed
  int range_copies_left = 0;  // further copies of a page range of `current`
  bool files_done = false;
  bool failed = false;
};
Run run;

void SetCurrentName(const std::string& name) {
  std::memset(current_name, 0, sizeof current_name);
  std::strncpy(current_name, name.c_str(), sizeof current_name - 1);
}

// Binds an argument to the name the job opens; false when it cannot be read.
bool Bind(const std::string& arg, bool rereadable) {
  std::string name = kStdinName, reason;
  const bool ok = arg == "-" ? pc::bind_standard_input(name, rereadable, &reason)
                             : pc::bind_input_file(arg, rereadable, &name, &reason);
  if (!ok) {
    pc::batch::report(arg + ": " + reason);
    run.failed = true;
    return false;
  }
  SetCurrentName(name);
  return true;
}

// Every copy reads its file again, and so do the four counts.
bool Rereadable() { return run.options->count || run.options->copies > 1; }

// The job's file source: each argument in turn, copies_left copies of it. A
// page range is printed once per copy, each time from its start.
bool NextFile() {
  if (run.range_copies_left > 0) {
    --run.range_copies_left;
    copies_left = 1;
    range_done = 0;
    return true;
  }
  const auto& files = run.options->files;
  while (run.next < files.size()) {
    run.current = files[run.next++];
    if (!Bind(run.current, Rereadable())) continue;
    if (run.page_range) {
      run.range_copies_left = run.options->copies - 1;
      copies_left = 1;
      range_done = 0;
    } else {
      copies_left = run.options->copies;
    }
    return true;
  }
  run.files_done = true;
  return false;
}

void ApplyOptions(const PrintOptions& o) {
  if (o.mode) settings.print_mode = *o.mode;
  if (o.header) settings.header_off = *o.header ? 0 : 1;
  if (o.numbers) settings.print_line_numbers = *o.numbers ? 1 : 0;
  if (o.compress) {
    // As the Print menu's C turns it on: pica, or else NLQ, goes off.
    if (*o.compress && settings.use_compress != 1) {
      if (settings.use_pica == 1) {
        settings.use_pica = 0;
      } else if (settings.use_nlq == 1) {
        settings.use_nlq = 0;
      }
    }
    settings.use_compress = *o.compress ? 1 : 0;
  }
  // The margins in force: the compressed ones while compressed print is on.
  if (o.left_margin) {
    const bool compress = settings.use_compress == 1;
    (compress ? settings.compress_left_margin : settings.left_margin) = *o.left_margin;
    (compress ? settings.compress_right_margin : settings.right_margin) = *o.right_margin;
  }
  if (o.page_length || o.skip_lines) {
    if (o.page_length) settings.page_length = *o.page_length;
    if (o.skip_lines) settings.skip_lines = *o.skip_lines;
    if (settings.skip_lines > settings.page_length) settings.page_length = settings.skip_lines;
    settings.body_lines = uint16_t(settings.page_length - settings.skip_lines);
  }
  if (o.filter) settings.filter_on = *o.filter ? 1 : 0;
  if (o.smart) settings.smart_mode = *o.smart ? 1 : 0;
  if (o.strip_linefeeds) settings.linefeed_strip = *o.strip_linefeeds ? 1 : 0;
  if (o.trim) settings.trim_left_margin = *o.trim ? 1 : 0;
  if (o.port) settings.printer_port = *o.port;
  // Nobody is there to feed single sheets.
  settings.single_sheet = 0;
}

uint16_t ReadCounter(uint8_t row) {
  uint16_t v = 0;
  for (int col = kCounterCol; col < kCounterCol + 5; ++col) {
    const uint8_t c = pc::video_ram[(row * pc::kScreenCols + col) * 2];
    if (c >= '0' && c <= '9') v = uint16_t(v * 10 + (c - '0'));
  }
  return v;
}

// The page counts of the four modes, as the preview counts them.
void CountFile(const std::string& arg, bool prefix) {
  if (!Bind(arg, true)) return;
  const uint8_t saved_mode = settings.print_mode;
  std::string out;
  counting_only = 1;
  for (uint8_t mode = 0; mode < 4; ++mode) {
    settings.print_mode = mode;
    page_number = 1;
    start_page = 1;
    counter_pos = {uint8_t(18 + mode), kCounterCol};
    single_file = 1;
    marks_used = 0;
    skipping = 0;
    range_done = 0;
    abort_request = 0;
    go_to(counter_pos.row, counter_pos.col);
    write_text("    1");
    RunJob();
    CloseInputFile();
    if (prefix) out += arg + ": ";
    out += "mode " + std::to_string(mode) + ": " + std::to_string(ReadCounter(counter_pos.row)) +
           " page(s)\n";
  }
  counting_only = 0;
  settings.print_mode = saved_mode;
  pc::batch::write_output(out);
}

int Count(const PrintOptions& o) {
  for (const std::string& f : o.files) CountFile(f, o.files.size() > 1);
  pc::unbind_input();
  return run.failed ? 1 : 0;
}

// Why the printer failed, after a colon, as the terminal shows text; empty when
// it gave no reason.
std::string PrinterReason() {
  const std::string reason = pc::printer_failure_text();
  return reason.empty() ? "" : ": " + pc::cp437_to_utf8(reason, false);
}

int Print(const PrintOptions& o) {
  // Writing into a file that is to be printed would destroy it before it is read.
  if (o.output && *o.output != "-") {
    for (const std::string& f : o.files) {
      if (f != "-" && pc::same_host_file(f, *o.output)) {
        pc::batch::report(f + ": input file is output file");
        return 1;
      }
    }
  }
  ResetJobState();
  const char* device = settings.printer_port == 1 ? "Lpt2" : "Lpt1";
  const std::string target = o.output ? *o.output : settings.printer_port == 1 ? "lpt2" : "lpt1";
  uint16_t handle = 0;
  if (o.output) {
    std::string reason;
    bool regular = false;
    if (o.pdf ? !pc::open_pdf_output(*o.output, &handle, &reason)
              : !pc::open_output(*o.output, &handle, &reason, &regular)) {
      pc::batch::report(*o.output + ": " + reason);
      return 1;
    }
    redirecting = 1;
    // A regular file takes the output in large writes; a pipe gets each at once.
    GatherFileWrites(regular);
  } else {
    device_name = device;
    if (!pc::int21_open(device, 1, &handle)) {
      pc::batch::report(target + ": printer not ready" + PrinterReason());
      return 1;
    }
  }
  printer_handle = handle;
  run.page_range = o.first_page.has_value();
  if (run.page_range) {
    print_now = 1;
    page_range_print = 1;
    start_page = *o.first_page;
    last_page = *o.last_page;
  }

  job_files = NextFile;
  for (;;) {
    RunJob();
    if (printer_error != 0 || run.files_done) break;
    // The file failed while it was read; the others still print.
    pc::batch::report(run.current + ": read error");
    run.failed = true;
    run.range_copies_left = 0;
    abort_request = 0;
    page_number = 1;
  }
  job_files = nullptr;
  pc::unbind_input();

  const bool codes_off = redirecting && settings.redirect_codes_off == 1;
  if (printer_error == 0 && !codes_off) {
    SendEndCode();
    FlushControl();
  }
  // What is still gathered goes out before the file is closed.
  if (!FlushGatheredWrites() && !printer_short_write && printer_error == 0) printer_error = 7;
  // A printer command that failed says so when its job ends.
  if (!pc::int21_close(handle) && printer_error == 0) printer_error = 7;
  if (printer_short_write) {
    pc::batch::report(target + ": disk full, the output is incomplete");
    return 1;
  }
  if (printer_error != 0 && o.pdf) {
    pc::batch::report(target + ": " + pc::printer_failure_reason());
    return 1;
  }
  if (printer_error != 0) {
    pc::batch::report(target +
                      (redirecting ? ": write error" : ": printer not ready" + PrinterReason()));
    return 1;
  }
  return run.failed ? 1 : 0;
}

}  // namespace

int RunBatchPrint(const PrintOptions& options) {
  run = Run{};
  run.options = &options;
  init_video();
  detect_adapter();
  printer_handle = pc::kStdPrinterHandle;
  // No sound: nobody is at a screen, and a tone would hold the run up.
  settings.sound_off = 1;
  build_settings_path();
  load_settings();
  settings.sound_off = 1;
  ApplyOptions(options);
  if (options.media) pc::pdf_set_sheet(*options.media == "a4" ? pc::kA4 : pc::kLetter);
  device_name = settings.printer_port == 1 ? "Lpt2" : "Lpt1";
  return options.count ? Count(options) : Print(options);
}
