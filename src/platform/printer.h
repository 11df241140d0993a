// The printer ports LPT1 and LPT2, opened through the DOS devices "LPT1",
// "LPT2" and "PRN". QUILLPT1 / QUILLPT2 name what each port is:
//   unset or empty  the default CUPS destination, through `lp` as a text job,
//                   with code page 437 bytes 80h-FFh converted to UTF-8
//                   (UTF-8 text passes as it is);
//   "|command"      a pipe to /bin/sh -c command, bytes unchanged;
//   "pdf:PATH"      a PDF file (pdf_printer.h), replaced by each job that prints;
//   anything else   a path opened for appending, bytes unchanged.
// Both of these take code page 437: UTF-8 text reaches them as code page 437
// where it has the character and '?' otherwise.
// A pipe's process starts at the first write, so opening and closing a port
// without writing sends nothing; one open-to-close is one job. A command runs in
// a process group of its own, with the user's environment (CUPS_SERVER and
// ~/.cups/client.conf reach lp); its standard error is kept off the screen and
// its first line told as the failure's reason. The group never outlives the
// job: when the job ends (or the program does), whatever is left of the group
// gets SIGTERM, and SIGKILL 2 s later. Waiting for a printer that takes nothing,
// or for a command to finish its job, is the front end's device wait: the
// screen shows, keys come in and signals are acted on, and a key ends the wait
// for the program to answer it (busy, finish) at once.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pdf_printer.h"
#include "platform/printer_job.h"
#include "platform/text_reading.h"

namespace pc {

// 1 or 2 when a DOS path names a printer port ("LPT1", "lpt2:", "PRN", also after
// a directory part as DOS devices are), else 0.
int printer_port_of(const char* dos_path);

// How long a printer may take no bytes at all before the write fails as an
// off-line printer's does (milliseconds; 30 s unless set).
void printer_set_stall_limit_ms(int ms);

// Whether a printer command's standard error reaches the program's (a batch
// print, where no screen is there to spoil and lp's reason is the message);
// otherwise it is kept as the failure's reason (printer_failure_text).
void printer_pass_errors(bool pass);

// Kills every running printer command's process group at once, so an
// interrupted batch print leaves no partial job; async-signal-safe.
void printer_kill_jobs() noexcept;

// While set (by dos_close_all at the program's end), a job closed before its
// command finished gives it 2 s, not 60, before its process group is ended.
void printer_set_ending(bool ending);

class PrinterJob {
 public:
  // Opens port 1 or 2; null with a DOS error code when the port cannot be used
  // (no `lp` on PATH, a path that cannot be opened).
  static std::unique_ptr<PrinterJob> open(int port, uint16_t* error);
  // A PDF printer writing `host_path` (a redirect file), its fonts and file
  // checked now; with `keep_empty` a job that prints nothing writes one blank sheet.
  static std::unique_ptr<PrinterJob> open_pdf(const std::string& host_path, bool keep_empty,
                                              uint16_t* error);
  // Whether port 1 or 2 is a PDF printer.
  static bool port_lays_out_sheets(int port);
  ~PrinterJob();
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // Takes all the bytes or fails (a command that could not start or stopped
  // reading, a device error); a failed job stays failed. While the printer takes
  // nothing the front end shows the screen and takes keys; when a key or a
  // click comes, the write returns with the rest kept (busy), for the program
  // to look at the key first. The kept bytes go before any written later.
  bool write(const void* buf, uint32_t count, uint16_t* error);
  // Whether bytes of the last write still wait for the printer.
  bool busy() const;
  // Sends them on, with the same wait; false when the job fails.
  bool go_on();
  // Forgets them: they are never sent.
  void drop_waiting();
  // Ends the job now, for the user: the command's process group is ended before
  // its input ends, so it prints nothing of what it has as a job; later writes
  // are dropped and the close succeeds.
  void cancel();
  // With every byte sent: ends the input and waits for the command as the close
  // does (up to 60 s), but a key or a click ends the wait early (false; finish
  // again, or cancel). True once the command is done, or the wait is over.
  bool finish();
  // How the bytes written from now on are encoded: UTF-8 text, or code page 437.
  void set_text_utf8(bool utf8);
  // Ends the job: waits up to 60 s (2 s while the program ends) for the command
  // to finish, then ends its process group. False when any write failed, the
  // command did not finish in time or exited with a non-zero status.
  bool close();
  // The descriptor of a path printer (a file or device), -1 for commands: lets a
  // job that would print the printer's own file be told apart.
  int path_fd() const { return kind_ == Kind::kPath ? fd_ : -1; }
  // A PDF printer lays out its sheets: it takes no printer codes, and its sheet
  // ends come here.
  bool lays_out_sheets() const { return kind_ == Kind::kPdf; }
  void sheet_end(bool next_page);

 private:
  enum class Kind { kLp, kCommand, kPath, kPdf };
  PrinterJob() = default;
  bool start(uint16_t* error);
  bool launch();
  bool send(const char* data, size_t n);
  // Writes; with `for_input`, a key or a click while the printer waits keeps
  // the rest in pending_ and returns true.
  bool send_now(const char* data, size_t n, bool for_input);
  bool resume();
  void end_input();
  bool wait_exit(int64_t until, bool for_input, bool* input);
  bool child_gone();
  void end_group();
  void note_failure();
  bool pdf_ready(uint16_t* error);

  Kind kind_ = Kind::kPath;
  std::string command_;
  int fd_ = -1;
  int read_fd_ = -1;  // a command's pipe, the end it reads: tells what it left unread
  int err_fd_ = -1;   // the command's standard error, kept in memory
  pid_t pid_ = -1;    // also its process group
  int status_ = 0;
  bool reaped_ = false;
  bool failed_ = false;
  bool closed_ = false;
  bool holding_ = false;  // a CUPS text job waiting for its info
  bool stalled_ = false;
  int64_t stalled_ms_ = 0;    // waited since the printer last took a byte
  bool ended_early_ = false;  // the command exited before it took all its job
  bool cancelled_ = false;    // ended by the user (cancel)
  std::string pending_;       // bytes of a write the printer has not taken yet
  int64_t finish_until_ = 0;  // once its input ended: the command's deadline
  std::string held_;
  std::string reason_;  // the platform's own words for a failure
  bool text_utf8_ = false;
  Utf8ToCp437 to_cp437_;
  std::unique_ptr<PdfPrinter> pdf_;
  uint32_t pdf_info_seen_ = 0;  // the job info it has laid out by
};

}  // namespace pc
