// The command line: `quillmate [DIR]`, `quillmate print [OPTIONS] FILE...`,
// --help and --version. Pure functions from the arguments to what to do.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What `quillmate print` was asked; an option not given leaves the setting of
// the settings file.
struct PrintOptions {
  std::optional<std::string> output;  // -o PATH; "-" is standard output
  bool pdf = false;                   // the output is a PDF: --pdf, or -o NAME.pdf
  std::optional<std::string> media;   // --media: "letter" or "a4"
  std::optional<uint8_t> port;        // -P: 0 LPT1, 1 LPT2
  std::optional<uint8_t> mode;        // --mode 0-3
  std::optional<bool> header, numbers, compress, filter, smart, strip_linefeeds, trim;
  std::optional<uint16_t> left_margin, right_margin;  // --margins L,R
  std::optional<uint16_t> page_length, skip_lines;
  std::optional<uint16_t> first_page, last_page;  // --pages A-B
  uint8_t copies = 1;
  bool count = false;
  std::vector<std::string> files;  // "-" is standard input; none means "-"
};

struct CommandLine {
  enum Action { kInteractive, kHelp, kPrintHelp, kVersion, kPrint, kError };
  Action action = kInteractive;
  std::string dir;  // kInteractive: where to start; empty for the working directory
  PrintOptions print;
  std::string error;         // kError: one line, without the program's name
  bool print_usage = false;  // kError: the usage to show is print's
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string Usage();
std::string PrintUsage();
std::string VersionText();
