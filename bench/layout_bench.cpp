// The layout engine's throughput with the header and line numbers on: prose,
// source code and very long lines (word wrap on every line), and prose in
// UTF-8 (accented Latin, more or less of it, and Greek where every letter is
// two bytes), formatted block by block into a printer that discards the bytes.
// With QUIL_LAYOUT_FILE set, also one whole copy of that file read through the
// DOS layer (the figure that bench/layout_vs_pr.sh compares with pr and cat).
#include <benchmark/benchmark.h>
#include <libgen.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/dos_host.h"
#include "print/layout.h"
#include "print/print_channel.h"
#include "print/print_job.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

namespace {

uint64_t printed_bytes = 0;
bool Discard(const uint8_t*, uint32_t count) {
  printed_bytes += count;
  return true;
}

constexpr size_t kInputSize = 8 << 20;  // bytes per synthetic input

std::string Word(std::mt19937& rng) {
  static const char kLetters[] = "etaoinshrdlucmfwypvbgkjqxz";
  std::string w;
  int n = 1 + int(rng() % 10);
  for (int i = 0; i < n; ++i) w += kLetters[rng() % 26 < 13 ? rng() % 8 : rng() % 26];
  return w;
}

// Lines of words; `width` is the line length aimed at, 0 for paragraphs that
// run on for thousands of characters.
std::string Prose(size_t size, size_t width, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s, line;
  while (s.size() < size) {
    line += Word(rng);
    line += (rng() % 12 == 0) ? ", " : " ";
    size_t limit = width ? width : 2000 + rng() % 3000;
    if (line.size() >= limit) {
      line.back() = '.';
      s += line + "\n";
      if (width && rng() % 8 == 0) s += "\n";
      line.clear();
    }
  }
  s.resize(size);
  return s;
}

// Prose as Prose() makes it, in UTF-8: Latin letters with one in `accent_in`
// an accented one (25 is about what French or German prose has), or, with
// accent_in 0, Greek letters only.
std::string Utf8Prose(size_t size, uint32_t accent_in, uint32_t seed) {
  static const char* const kLatin[] = {
      "e", "t", "a", "o", "i",        "n",        "s",        "h",        "r",        "d",
      "l", "u", "c", "m", "\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x9F", "\xC3\xA9", "\xC3\xA8"};
  static const char* const kGreek[] = {"\xCE\xB1", "\xCE\xB2", "\xCE\xB3", "\xCE\xB4", "\xCE\xB5",
                                       "\xCE\xB6", "\xCE\xB7", "\xCE\xB8", "\xCE\xB9", "\xCE\xBA",
                                       "\xCE\xBB", "\xCE\xBC", "\xCE\xBD", "\xCE\xBE", "\xCE\xBF",
                                       "\xCF\x80", "\xCF\x81", "\xCF\x83", "\xCF\x84", "\xCF\x85"};
  std::mt19937 rng(seed);
  std::string s, line;
  size_t chars = 0;
  while (s.size() < size) {
    const int n = 1 + int(rng() % 10);
    for (int i = 0; i < n; ++i) {
      const uint32_t r = rng();
      line += accent_in == 0       ? kGreek[r % 20]
              : r % accent_in != 0 ? kLatin[(r >> 8) % 14]
                                   : kLatin[14 + (r >> 8) % 6];
    }
    chars += size_t(n) + 1;
    line += (rng() % 12 == 0) ? ", " : " ";
    if (chars >= 72) {
      line.back() = '.';
      s += line + "\n";
      if (rng() % 8 == 0) s += "\n";
      line.clear();
      chars = 0;
    }
  }
  s.resize(size);
  return s;
}

std::string Source(size_t size) {
  std::mt19937 rng(7);
  static const char* kLines[] = {
      "if (count > limit) {",
      "return value;",
      "for (int i = 0; i < n; ++i) total += table[i];",
      "}",
      "// Walks the list and frees every node.",
      "static int helper(const char* name, size_t len);",
      "x = (y << 3) | mask;",
      "while (*p != '\\0') ++p;",
  };
  std::string s;
  while (s.size() < size) {
    int depth = int(rng() % 4);
    s += std::string(size_t(depth), '\t');
    if (rng() % 3 == 0) s += "    ";
    s += kLines[rng() % 8];
    s += "\n";
    if (rng() % 10 == 0) s += "\n";
  }
  s.resize(size);
  return s;
}

void PrepareSettings() {
  settings = kDefaultSettings;
  settings.header_off = 0;
  settings.print_line_numbers = 1;
  settings.sound_off = 1;
  channel_writer = Discard;
  counting_only = 0;
  redirecting = 0;
  page_range_print = 0;
  ResetJobState();
}

void FormatAll(benchmark::State& state, const std::string& input, bool utf8 = false) {
  PrepareSettings();
  text_utf8 = utf8 ? 1 : 0;
  for (auto _ : state) {
    EndTextBlock();
    layout.line_count = 6;  // after the header
    layout.line_number = 1;
    layout.first_line_pending = 1;
    layout.wrapped = 0;
    for (size_t at = 0; at < input.size(); at += kInputBlockSize) {
      size_t n = std::min(input.size() - at, size_t(kInputBlockSize));
      std::memcpy(input_block, input.data() + at, n);
      block_length = uint16_t(n);
      FormatBlock();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * input.size()));
  state.counters["out/in"] = double(printed_bytes) / double(state.iterations() * input.size());
  printed_bytes = 0;
  text_utf8 = 0;
}

void BM_LayoutProse(benchmark::State& state) {
  static const std::string input = Prose(kInputSize, 72, 1);
  FormatAll(state, input);
}
void BM_LayoutSource(benchmark::State& state) {
  static const std::string input = Source(kInputSize);
  FormatAll(state, input);
}
void BM_LayoutLongLines(benchmark::State& state) {
  static const std::string input = Prose(kInputSize, 0, 2);
  FormatAll(state, input);
}
void BM_LayoutProseUtf8(benchmark::State& state) {
  static const std::string input = Utf8Prose(kInputSize, 25, 1);
  FormatAll(state, input, true);
}
void BM_LayoutProseAccents(benchmark::State& state) {
  static const std::string input = Utf8Prose(kInputSize, 8, 1);
  FormatAll(state, input, true);
}
void BM_LayoutProseGreek(benchmark::State& state) {
  static const std::string input = Utf8Prose(kInputSize, 0, 1);
  FormatAll(state, input, true);
}
BENCHMARK(BM_LayoutProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutProseUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutProseAccents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutProseGreek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutLongLines)->Unit(benchmark::kMillisecond);

// One copy of a real file: open, header, every block, the final form feed.
void BM_LayoutFile(benchmark::State& state, std::string path) {
  PrepareSettings();
  std::string dir = path, base = path;
  dir = dirname(dir.data());
  base = basename(base.data());
  pc::dos_configure("/", {}, dir);
  std::strncpy(current_name, base.c_str(), sizeof current_name - 1);
  uint64_t size = 0;
  for (auto _ : state) {
    printed_bytes = 0;
    SendStartCodes();
    PrintCopy();
    size = printed_bytes;
  }
  state.counters["printed_MB"] = double(size) / 1e6;
}

struct RegisterFile {
  RegisterFile() {
    const char* path = std::getenv("QUIL_LAYOUT_FILE");
    if (path == nullptr || *path == 0) return;
    benchmark::RegisterBenchmark("BM_LayoutFile", BM_LayoutFile, std::string(path))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
} register_file;

}  // namespace
