// Sheet names, the system's paper and the text job's page geometry.
#include "platform/sheet.h"

#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace pc {
namespace {

// Sheet margins of a text job (points): what most printers can reach.
constexpr double kMarginTopBottom = 36, kMarginLeftRight = 18;

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast keeps a byte of 80h or more from reaching tolower as a negative value, which is
  // undefined.
  for (char& ch : out) ch = char(tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string trimmed(std::string s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // A blank string must leave here: substr would throw with npos as its start.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

// Common names are tried first, then the dimensions after the last underscore; *sheet is written
// only on success.
bool parse_sheet(std::string_view name, Sheet* sheet) {
  struct Named {
    const char* name;
    double width, height;
  };
  static const Named kNamed[] = {
      {"letter", 612, 792}, {"legal", 612, 1008},    {"a4", 595, 842},      {"a3", 842, 1191},
      {"a5", 420, 595},     {"executive", 522, 756}, {"tabloid", 792, 1224}};
  std::string base = lower(name.substr(0, name.find('.')));  // "Letter.Fullbleed"
  for (const Named& n : kNamed) {
    if (base == n.name) {
      *sheet = {n.width, n.height};
      return true;
    }
  }
  size_t sep = name.rfind('_');
  if (sep == std::string_view::npos) return false;
  std::string dims(name.substr(sep + 1));
  double scale;
  if (dims.size() > 2 && dims.compare(dims.size() - 2, 2, "in") == 0) {
    scale = 72;
  } else if (dims.size() > 2 && dims.compare(dims.size() - 2, 2, "mm") == 0) {
    // "iso_a4_210x297mm" gives about 595.28 x 841.89 points, not the whole numbers the table has
    // for "a4".
    scale = 72 / 25.4;
  } else {
    return false;
  }
  dims.resize(dims.size() - 2);
  char* rest = nullptr;
  double w = strtod(dims.c_str(), &rest);
  if (rest == dims.c_str() || *rest != 'x') return false;
  const char* hs = rest + 1;
  double h = strtod(hs, &rest);
  // Nothing may follow the height: "8.5x11in" is "8.5x11" by now, so the second number must end
  // the string.
  if (rest == hs || *rest != '\0') return false;
  w *= scale;
  h *= scale;
  // Each side must be 2 to 200 inches. Written as a negated test so that a NaN, which strtod
  // accepts, fails too.
  if (!(w >= 144 && w <= 14400 && h >= 144 && h <= 14400)) return false;
  *sheet = {w, h};
  return true;
}

bool parse_letter_or_a4(std::string_view name, Sheet* sheet) {
  const std::string n = lower(trimmed(std::string(name)));
  if (n == "letter") {
    *sheet = kLetter;
    return true;
  }
  if (n == "a4") {
    *sheet = kA4;
    return true;
  }
  return false;
}

// A source that names another paper, such as PAPERSIZE=legal, counts as silent and the next one is
// asked.
Sheet system_sheet() {
  Sheet sheet;
  const char* env = getenv("PAPERSIZE");
  if (env != nullptr && parse_letter_or_a4(env, &sheet)) return sheet;
  if (FILE* f = fopen("/etc/papersize", "re")) {
    char line[128];
    bool found = false;
    while (!found && fgets(line, sizeof line, f) != nullptr) {
      std::string t = trimmed(line);
      if (t.empty() || t[0] == '#') continue;
      found = parse_letter_or_a4(t, &sheet);
      // Only the first line that is neither blank nor a # comment counts, whether or not its name
      // is known.
      break;
    }
    fclose(f);
    if (found) return sheet;
  }
  // The locale's paper, without touching the program's own locale. glibc gives
  // the height in millimetres as the pointer's value.
  if (locale_t loc = newlocale(LC_PAPER_MASK, "", locale_t(0))) {
    const auto height =
        static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, loc)));
    freelocale(loc);
    // 279 mm is Letter's 11 inches; any other height, Legal's too, ends as A4.
    if (height == 279) return kLetter;
  }
  return kA4;
}

SheetLayout text_sheet_layout(const Sheet& sheet, uint16_t page_lines, uint16_t columns) {
  SheetLayout l{0, 0, kMarginTopBottom, kMarginTopBottom, kMarginLeftRight, kMarginLeftRight};
  // 66 lines on Letter: 66.5 * 72 / (792 - 72) = 6.65 lpi.
  if (page_lines != 0) l.lpi = (page_lines + 0.5) * 72 / (sheet.height - l.top - l.bottom);
  // 80 columns on A4: 80.5 * 72 / (595 - 36) = about 10.37 cpi.
  if (columns != 0) l.cpi = (columns + 0.5) * 72 / (sheet.width - l.left - l.right);
  return l;
}

}  // namespace pc
