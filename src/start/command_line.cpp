// The command line's parser and its texts.
#include "start/command_line.h"

#include <cctype>
#include <cstring>

#ifndef QUIL_VERSION
// Stands in when the build defines no QUIL_VERSION. A definition passed in must be a string,
// quotes included, because VersionText joins it to other text.
#define QUIL_VERSION "unknown"
#endif

namespace {

// A decimal number of at most 5 digits within [lo, hi].
bool ParseNumber(const std::string& s, uint32_t lo, uint32_t hi, uint32_t* out) {
  // Five digits at most keep v at or below 99999, so the sum below cannot overflow. Leading zeros
  // count towards the five, so "000001" is refused although its value is 1.
  if (s.empty() || s.size() > 5) return false;
  uint32_t v = 0;
  for (char c : s) {
    // Signs and blanks are refused too: "+5" and " 5" both fail.
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  // *out is written only on success, so a caller's starting value survives a failure.
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be
  // where char is signed.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Each on/off pair has two values here, but Apply stores both in one optional bool. A new option
// needs a value here, a row in kPrintOptions and a case in Apply.
enum class Opt {
  kOutput,
  kPdf,
  kMedia,
  kPrinter,
  kMode,
  kHeader,
  kNoHeader,
  kNumbers,
  kNoNumbers,
  kMargins,
  kCompress,
  kNoCompress,
  kPageLength,
  kSkip,
  kPages,
  kCopies,
  kFilter,
  kNoFilter,
  kSmart,
  kNoSmart,
  kStrip,
  kNoStrip,
  kTrim,
  kNoTrim,
  kCount,
  kHelp,
  kVersion,
};

// One row of the table that ParsePrint searches by name or by letter. takes_value tells the parser
// whether to fetch a value before it calls Apply; flags reach Apply with an empty one.
struct OptionDef {
  const char* name;  // the long form, without "--"
  char letter;       // the short form, 0 for none
  bool takes_value;
  Opt opt;
};

// The short forms are pr's where they mean the same: -n numbers, -l page length,
// -t no header.
constexpr OptionDef kPrintOptions[] = {
    {"output", 'o', true, Opt::kOutput},
    {"pdf", 0, true, Opt::kPdf},
    {"media", 0, true, Opt::kMedia},
    {"printer", 'P', true, Opt::kPrinter},
    {"mode", 0, true, Opt::kMode},
    {"header", 0, false, Opt::kHeader},
    {"no-header", 't', false, Opt::kNoHeader},
    {"numbers", 'n', false, Opt::kNumbers},
    {"no-numbers", 0, false, Opt::kNoNumbers},
    {"margins", 0, true, Opt::kMargins},
    {"compress", 0, false, Opt::kCompress},
    {"no-compress", 0, false, Opt::kNoCompress},
    {"page-length", 'l', true, Opt::kPageLength},
    {"skip", 0, true, Opt::kSkip},
    {"pages", 0, true, Opt::kPages},
    {"copies", 0, true, Opt::kCopies},
    {"filter", 0, false, Opt::kFilter},
    {"no-filter", 0, false, Opt::kNoFilter},
    {"smart", 0, false, Opt::kSmart},
    {"no-smart", 0, false, Opt::kNoSmart},
    {"strip-linefeeds", 0, false, Opt::kStrip},
    {"no-strip-linefeeds", 0, false, Opt::kNoStrip},
    {"trim", 0, false, Opt::kTrim},
    {"no-trim", 0, false, Opt::kNoTrim},
    {"count", 0, false, Opt::kCount},
    {"help", 0, false, Opt::kHelp},
    {"version", 0, false, Opt::kVersion},
};

// Applies one option; false with *error set for a bad value.
bool Apply(const OptionDef& def, const std::string& value, CommandLine* cl, std::string* error) {
  PrintOptions& p = cl->print;
  // Messages name the long form even when the short one was typed: -l 300 reports "bad value '300'
  // for --page-length (0 to 255 lines)".
  const std::string shown = std::string("--") + def.name;
  // Returns false so that a case can set the message and leave Apply in one statement.
  auto bad = [&](const char* what) {
    *error = "bad value '" + value + "' for " + shown + " (" + what + ")";
    return false;
  };
  uint32_t v = 0;
  switch (def.opt) {
    case Opt::kOutput: {
      if (value.empty()) return bad("a file name, or - for standard output");
      p.output = value;
      // Compares the last four characters without regard to case, so OUT.PDF counts as a PDF. A
      // value of four characters or fewer is taken whole, which keeps substr in range.
      const std::string tail = Lower(value.size() > 4 ? value.substr(value.size() - 4) : value);
      // Assigned either way, so the last option wins: -o list.txt after --pdf a.pdf goes back to
      // the plain printer stream.
      p.pdf = tail == ".pdf";
      break;
    }
    case Opt::kPdf:
      if (value.empty() || value == "-") return bad("a file name");
      p.output = value;
      p.pdf = true;
      break;
    case Opt::kMedia: {
      const std::string media = Lower(value);
      if (media != "letter" && media != "a4") return bad("letter or a4");
      p.media = media;
      break;
    }
    case Opt::kPrinter: {
      const std::string port = Lower(value);
      if (port != "lpt1" && port != "lpt2") return bad("lpt1 or lpt2");
      // The same numbering as settings.printer_port, where 1 selects Lpt2.
      p.port = port == "lpt1" ? 0 : 1;
      break;
    }
    case Opt::kMode:
      if (!ParseNumber(value, 0, 3, &v)) return bad("0 to 3");
      p.mode = uint8_t(v);
      break;
    case Opt::kMargins: {
      const size_t comma = value.find(',');
      uint32_t left = 0, right = 0;
      // The test for a missing comma comes first, so the substr calls run only with a real
      // position. An empty side fails in ParseNumber, and so does a second comma: "1,2,3" leaves
      // "2,3" for the right margin.
      if (comma == std::string::npos || !ParseNumber(value.substr(0, comma), 0, 50, &left) ||
          !ParseNumber(value.substr(comma + 1), 0, 32768, &right)) {
        return bad("L,R with L 0 to 50 and R 0 to 32768, 0 for none");
      }
      // As the margins screen sets them: a right margin leaves at least 20 columns.
      if (right != 0 && right <= left + 20) right = left + 20;
      // With 10,25 the right margin has become 30 by now; with 10,0 it stays 0. Both fields are
      // set together because ApplyOptions tests only left_margin before it reads the two.
      p.left_margin = uint16_t(left);
      p.right_margin = uint16_t(right);
      break;
    }
    case Opt::kPageLength:
      if (!ParseNumber(value, 0, 255, &v)) return bad("0 to 255 lines");
      p.page_length = uint16_t(v);
      break;
    case Opt::kSkip:
      if (!ParseNumber(value, 0, 255, &v)) return bad("0 to 255 lines");
      // Not compared with the page length here, since the two options may come in either order.
      // ApplyOptions settles it by raising the page length to the skip when the skip is larger.
      p.skip_lines = uint16_t(v);
      break;
    case Opt::kPages: {
      // A-B, A (that page alone), A- (to the end), -B (from the first).
      const size_t dash = value.find('-');
      // Without a dash substr takes the whole value and b copies it, so "5" gives pages 5 to 5.
      // "3-" leaves b empty and last at 65535, "-7" leaves first at 1, and "-" alone is refused
      // because both sides are empty.
      const std::string a = value.substr(0, dash);
      const std::string b = dash == std::string::npos ? a : value.substr(dash + 1);
      uint32_t first = 1, last = 65535;
      if ((a.empty() && b.empty()) || (!a.empty() && !ParseNumber(a, 1, 65535, &first)) ||
          (!b.empty() && !ParseNumber(b, 1, 65535, &last)) || last < first) {
        return bad("A-B, A, A- or -B, pages 1 to 65535, A not after B");
      }
      // Set as a pair: Print looks only at first_page to decide whether there is a range, then
      // reads last_page as well.
      p.first_page = uint16_t(first);
      p.last_page = uint16_t(last);
      break;
    }
    case Opt::kCopies:
      if (!ParseNumber(value, 1, 99, &v)) return bad("1 to 99");
      p.copies = uint8_t(v);
      break;
    case Opt::kHeader:
    case Opt::kNoHeader:
      // Of --header and --no-header the later one wins. With neither, the field stays unset and
      // the settings file decides.
      p.header = def.opt == Opt::kHeader;
      break;
    case Opt::kNumbers:
    case Opt::kNoNumbers:
      p.numbers = def.opt == Opt::kNumbers;
      break;
    case Opt::kCompress:
    case Opt::kNoCompress:
      p.compress = def.opt == Opt::kCompress;
      break;
    case Opt::kFilter:
    case Opt::kNoFilter:
      p.filter = def.opt == Opt::kFilter;
      break;
    case Opt::kSmart:
    case Opt::kNoSmart:
      p.smart = def.opt == Opt::kSmart;
      break;
    case Opt::kStrip:
    case Opt::kNoStrip:
      p.strip_linefeeds = def.opt == Opt::kStrip;
      break;
    case Opt::kTrim:
    case Opt::kNoTrim:
      p.trim = def.opt == Opt::kTrim;
      break;
    case Opt::kCount:
      p.count = true;
      break;
    case Opt::kHelp:
      // Whichever of --help and --version comes first is kept. Parsing goes on, so a bad option
      // after it still ends in an error.
      if (cl->action != CommandLine::kVersion) cl->action = CommandLine::kPrintHelp;
      break;
    case Opt::kVersion:
      if (cl->action != CommandLine::kPrintHelp) cl->action = CommandLine::kVersion;
      break;
  }
  return true;
}

// Starts from a fresh CommandLine, so nothing parsed before the error reaches the caller.
CommandLine Error(std::string text, bool print_usage) {
  CommandLine cl;
  cl.action = CommandLine::kError;
  cl.error = std::move(text);
  cl.print_usage = print_usage;
  return cl;
}

// `quillmate print`'s arguments: GNU style, options anywhere before "--",
// --name=value or --name value, -xVALUE or -x VALUE, flags grouped (-nt).
CommandLine ParsePrint(const std::vector<std::string>& args) {
  CommandLine cl;
  cl.action = CommandLine::kPrint;
  std::string error;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is a file, namely standard input, and so is an empty argument; testing for empty
    // first keeps a[0] valid. Options may follow files, since only "--" ends them.
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      cl.print.files.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    if (a[1] == '-') {
      const size_t eq = a.find('=');
      // For "--mode=2" eq is 6, so four characters from position 2 give "mode". The match below is
      // on the full name; abbreviations are unknown options.
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionDef* def = nullptr;
      for (const OptionDef& s : kPrintOptions)
        if (name == s.name) def = &s;
      if (def == nullptr) return Error("unknown option '--" + name + "'", true);
      std::string value;
      if (def->takes_value) {
        if (eq != std::string::npos) {
          // Only the first '=' splits, so a value may contain more of them. "--output=" passes an
          // empty value, which Apply refuses.
          value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
          // The next argument is taken whatever it looks like, so "--pages -5" means up to page 5
          // and "--output -" means standard output.
          value = args[++i];
        } else {
          return Error("option '--" + name + "' needs a value", true);
        }
      } else if (eq != std::string::npos) {
        return Error("option '--" + name + "' takes no value", true);
      }
      if (!Apply(*def, value, &cl, &error)) return Error(error, true);
      continue;
    }
    // Walks a group letter by letter: "-nl60" applies n, then l takes the rest, "60", as its
    // value.
    for (size_t k = 1; k < a.size(); ++k) {
      const OptionDef* def = nullptr;
      for (const OptionDef& s : kPrintOptions)
        if (s.letter != 0 && s.letter == a[k]) def = &s;
      if (def == nullptr) return Error(std::string("unknown option '-") + a[k] + "'", true);
      std::string value;
      if (def->takes_value) {
        if (k + 1 < a.size()) {
          value = a.substr(k + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return Error(std::string("option '-") + a[k] + "' needs a value", true);
        }
        // Ends the walk, as the rest of the argument was the value and must not be read as more
        // letters.
        k = a.size();
      }
      if (!Apply(*def, value, &cl, &error)) return Error(error, true);
    }
  }
  // Gives later code at least one file to work on, as Print and Count simply loop over the list.
  if (cl.print.files.empty()) cl.print.files.push_back("-");
  return cl;
}

}  // namespace

// Only a first argument of exactly "print" selects batch printing. A directory of that name can
// still be opened with "./print" or "-- print". Otherwise the arguments are a few options and at
// most one directory, and with none the action stays kInteractive.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "print") {
    return ParsePrint(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  CommandLine cl;
  bool options_end = false, dir_given = false;
  for (const std::string& a : args) {
    if (!options_end && a == "--") {
      options_end = true;
    } else if (!options_end && (a == "--help" || a == "-h")) {
      if (cl.action != CommandLine::kVersion) cl.action = CommandLine::kHelp;
    } else if (!options_end && a == "--version") {
      if (cl.action != CommandLine::kHelp) cl.action = CommandLine::kVersion;
    } else if (!options_end && a.size() > 1 && a[0] == '-') {
      // A lone "-" does not come here, because of the size test; it is taken as a directory name.
      return Error("unknown option '" + a + "'", false);
    } else if (dir_given) {
      return Error("too many arguments: '" + a + "' (one directory at most)", false);
    } else {
      cl.dir = a;
      // A separate flag, because an empty argument also uses up the one directory while leaving
      // dir empty.
      dir_given = true;
    }
  }
  return cl;
}

std::string Usage() {
  return "Usage: quillmate [DIR]\n"
         "       quillmate print [OPTIONS] [FILE...]\n"
         "A full-screen text file lister and printer with a small file manager,\n"
         "started in DIR (the working directory when none is given).\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "'quillmate print --help' lists the options of batch printing.\n";
}

// Written by hand, apart from kPrintOptions and the checks in Apply, so a changed option or range,
// such as the 1 to 99 copies, must be changed here too.
std::string PrintUsage() {
  return "Usage: quillmate print [OPTIONS] [FILE...]\n"
         "Prints each FILE as the Print menu does, without a screen; - (or no FILE)\n"
         "is standard input. Settings come from the settings file; these options\n"
         "change them for this run only.\n"
         "\n"
         "  -o, --output PATH        write the printer stream to PATH (- for standard\n"
         "                           output) instead of the printer; a PATH ending\n"
         "                           in .pdf is written as a PDF\n"
         "      --pdf PATH           print into the PDF file PATH\n"
         "      --media letter|a4    the PDF's sheet (default: the system's paper)\n"
         "  -P, --printer lpt1|lpt2  the printer port\n"
         "      --mode 0-3           the print mode\n"
         "      --header, -t, --no-header    the page header box\n"
         "  -n, --numbers, --no-numbers      line numbers\n"
         "      --margins L,R        left and right margin (0: none)\n"
         "      --compress, --no-compress    compressed print and its margins\n"
         "  -l, --page-length N      lines per page\n"
         "      --skip N             lines skipped at each page end\n"
         "      --pages A-B          only pages A to B (A, A- and -B too)\n"
         "      --copies N           copies of each file (1 to 99)\n"
         "      --filter, --smart, --strip-linefeeds, --trim\n"
         "                           the filter, smart mode, linefeed strip and left\n"
         "                           margin trim (--no-... turns each off)\n"
         "      --count              print the page count of each mode, not the file\n"
         "      --help               show this help and exit\n"
         "      --version            show the version and exit\n"
         "\n"
         "Exit status: 0 all printed, 1 a file or the printer failed, 2 a bad option.\n";
}

std::string VersionText() { return std::string("quillmate ") + QUIL_VERSION + "\n"; }
