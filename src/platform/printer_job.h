// What the print job tells the printer port about the job it sends: the
// service the program uses (batch printing too), free of POSIX and CUPS; the
// port itself is platform/printer.h.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// What the print job tells the port about the job it sends, so that a CUPS text
// job prints one page per sheet and carries the file's name:
struct PrinterJobInfo {
  std::string title;        // the job's name: the printed file's host name
  uint16_t page_lines = 0;  // lines from one top of form to the next; 0 not known
  uint16_t columns = 0;     // characters in the widest line; 0 not known
};
// Gives the info of the job open now (or opened next); it holds until that job
// closes. A CUPS text job holds back its bytes until the info is given or the
// job closes, so the print job may give it once it knows the file (after start
// codes were written). It is then run as
//   lp -t TITLE -o document-format=text/plain -o lpi=.. -o cpi=..
//      -o page-top=36 -o page-bottom=36 -o page-left=18 -o page-right=18
// with the lines per inch that fit page_lines into the sheet's printable height
// and the characters per inch that fit columns into its width, for the sheet
// size of the destination's default media (`lpoptions`); Letter's height and
// A4's width when it is not known. Commands and paths ignore the info.
void printer_job_info(const PrinterJobInfo& info);
// The host file's last name for a DOS path (the DOS name when it does not resolve).
std::string printer_title_for(const char* dos_path);
// Why the last printer job failed, in code page 437 for the screen: the first
// line of its command's standard error, or the platform's own words; empty when
// it gave no reason. Cleared when a port opens.
std::string printer_failure_text();
// The same reason as it was told, for standard error.
std::string printer_failure_reason();
// Sets the reason of a printer that could not be opened (both forms).
void printer_set_failure(const std::string& reason);

}  // namespace pc
