// The PDF printer: a printer that lays the printer stream out on sheets of a
// PDF file instead of sending it on. It takes the stream's text (code page 437
// bytes, or UTF-8 while a UTF-8 file prints) without printer codes; sheet ends
// reach it out of band. CR returns to the first column, LF moves down a line,
// BS back a column; other control characters print nothing. Each copy begins
// a sheet; a page end begins the next one at once, an eject (the job's last
// form feed) only when more is printed. A line longer than the sheet goes on
// in the next row, a page longer than the sheet on the next sheet.
// The sheet is laid out as the CUPS text job would be (platform/sheet.h); text
// is a monospace font found through fontconfig (QUILPDFFONT, else DejaVu Sans
// Mono) with fallback fonts for what it lacks, wide characters over two
// columns; box-drawing and block characters are shapes filling their cells.
// The fonts are embedded as subsets and the text stays text. The file is
// written beside its name without one and takes it only once it is complete.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sheet.h"

namespace pc {

// The sheet of the PDF printers opened from now on: the system's paper unless set.
void pdf_set_sheet(const Sheet& sheet);

class PdfPrinter {
 public:
  // A printer for `host_path`; nothing is looked at until start(). With
  // `keep_empty` a job that printed nothing still writes a PDF of one blank
  // sheet; without, it leaves the file as it was.
  PdfPrinter(std::string host_path, bool keep_empty);
  ~PdfPrinter();  // abandons what close() did not finish: nothing is left
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  // Finds the fonts and makes the file's temporary beside it (once); false with
  // the reason.
  bool start();
  // The next copy of the job: its sheet geometry (0: not known) and title.
  void copy_begins(uint16_t page_lines, uint16_t columns, const std::string& title);
  bool write(const char* data, size_t n);
  void set_text_utf8(bool utf8);
  // The sheet ends here: with `next_page` the job's next page follows at once.
  void sheet_end(bool next_page);
  // Finishes the PDF and gives it its name; false with the reason.
  bool close();
  const std::string& reason() const { return reason_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  std::string reason_;
};

}  // namespace pc
