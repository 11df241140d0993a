// quillmate: the command line, then the front end it asks for: the terminal and
// the program's own start-up, or the batch print without a screen.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/batch.h"
#include "platform/dos.h"
#include "platform/host_files.h"
#include "platform/terminal.h"
#include "start/batch_print.h"
#include "start/command_line.h"
#include "start/main_loop.h"

// Turns the parsed command line into one of three outcomes: a text and an exit status, a batch
// print whose result becomes the exit status, or the interactive program. Each front end is
// installed before the work that relies on it. Status 2 stands for a bad command line or start
// directory, 1 for a terminal that could not be installed.
int main(int argc, char** argv) {
  const CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (cl.action) {
    case CommandLine::kHelp:
      std::fputs(Usage().c_str(), stdout);
      return 0;
    case CommandLine::kPrintHelp:
      std::fputs(PrintUsage().c_str(), stdout);
      return 0;
    case CommandLine::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLine::kError:
      std::fprintf(stderr, "quillmate: %s\n%s", cl.error.c_str(),
                   (cl.print_usage ? PrintUsage() : Usage()).c_str());
      return 2;
    case CommandLine::kPrint:
      pc::batch::install("");
      pc::int21_exit(uint8_t(RunBatchPrint(cl.print)));
    case CommandLine::kInteractive:
      break;
  }
  std::string reason;
  // Checked before the terminal is installed, so the message still reaches an ordinary standard
  // error.
  if (!cl.dir.empty() && !pc::is_host_directory(cl.dir, &reason)) {
    std::fprintf(stderr, "quillmate: %s: %s\n", cl.dir.c_str(), reason.c_str());
    return 2;
  }
  if (!pc::terminal::install(cl.dir)) return 1;
  startup();
}
