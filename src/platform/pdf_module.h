// The PDF printer's drawing half, a module of its own (quillmate-pdf.so) that
// the program opens at its first PDF, so that cairo, fontconfig, FreeType and
// the libraries they pull in are loaded only by a run that makes a PDF. The
// module is reached through one C entry point, quil_pdf_module(), whose table
// is the whole interface: no C++ object crosses it.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// Takes the next `n` bytes of the PDF file; 0 when they could not be written.
typedef int (*QuilPdfWrite)(void* closure, const unsigned char* data, unsigned n);

struct QuilPdfModule {
  uint32_t size;  // sizeof(QuilPdfModule) as the module was built: both halves agree
  // A document on sheets of width x height points, its bytes handed to `out`.
  void* (*create)(double width, double height, QuilPdfWrite out, void* closure);
  // Finds the main font (QUILPDFFONT, else DejaVu Sans Mono); 0 with the reason.
  int (*load_fonts)(void* doc, char* reason, size_t size);
  // The next copy of the job: its sheet geometry (0: not known) and title.
  void (*copy_begins)(void* doc, uint16_t page_lines, uint16_t columns, const char* title);
  // The stream's text (pdf_printer.h); 0 when the document failed.
  int (*write)(void* doc, const char* data, size_t n);
  void (*set_text_utf8)(void* doc, int utf8);
  void (*sheet_end)(void* doc, int next_page);
  // Ends the document: 1 when written, 0 when no sheet was drawn and
  // `keep_empty` is 0 (then nothing is written), -1 with the reason on failure.
  int (*finish)(void* doc, int keep_empty, char* reason, size_t size);
  void (*destroy)(void* doc);
};

// The module's one exported symbol.
const QuilPdfModule* quil_pdf_module(void);
typedef const QuilPdfModule* (*QuilPdfModuleEntry)(void);
}
