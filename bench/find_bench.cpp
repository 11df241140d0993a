// The find scan in process: 64 MiB of text in memory, a text that occurs once
// at its end, against the other ways a scan could work (memmem, memchr of the
// rarest byte, Boyer-Moore-Horspool), case exact and folded, prose and a text
// where every line holds nearly the text. Bytes per second are of the buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/text_find.h"

namespace {

constexpr size_t kSize = 64u << 20;

// Prose of random words; `near`: every line holds "ERROR code 4711 at" with
// another number, the wanted line "ERROR code 4711 here".
const std::string& text(bool near) {
  static std::string prose, lines;
  std::string& t = near ? lines : prose;
  if (!t.empty()) return t;
  std::mt19937 rng(1);
  const char* letters = "etaoinshrdlucmfwypvbgkjqxz";
  while (t.size() < kSize) {
    if (near) {
      t += "2026-12-31 12:00:00 ERROR code 4711 at step " + std::to_string(rng() % 100000) + "\n";
      continue;
    }
    std::string line;
    while (line.size() < 70) {
      const int k = 1 + int(rng() % 9);
      for (int i = 0; i < k; ++i) line += letters[rng() % (rng() % 2 ? 8 : 26)];
      line += ' ';
    }
    t += line + ".\n";
  }
  t.resize(kSize);
  const std::string wanted = near ? "ERROR code 4711 here" : "Quillmate";
  t.replace(kSize - 100, wanted.size(), wanted);
  return t;
}

std::u32string chars_of(const char* ascii) {
  std::u32string s;
  for (const char* p = ascii; *p; ++p) s += char32_t(uint8_t(*p));
  return s;
}

const char* wanted(bool near) { return near ? "ERROR code 4711 here" : "Quillmate"; }

void report(benchmark::State& state, size_t found) {
  if (found != kSize - 100) state.SkipWithError("wrong match");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// The program's scan; arg 0 prose / 1 near lines, arg 1: 0 exact, 1 any case.
void BM_Find(benchmark::State& state) {
  const bool near = state.range(0) != 0, fold = state.range(1) != 0;
  const std::string& t = text(near);
  std::string typed = wanted(near);
  if (fold)
    for (char& c : typed) c = char(std::tolower(uint8_t(c)));
  const std::u32string chars = chars_of(typed.c_str());
  pc::FindNeedle n;
  pc::find_prepare(chars.data(), chars.size(), true, &n);
  size_t at = 0;
  for (auto _ : state) {
    at = pc::find_forward(n, reinterpret_cast<const uint8_t*>(t.data()), t.size(), 0);
    benchmark::DoNotOptimize(at);
  }
  report(state, at);
}
BENCHMARK(BM_Find)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

void BM_Memmem(benchmark::State& state) {
  const bool near = state.range(0) != 0;
  const std::string& t = text(near);
  const char* w = wanted(near);
  size_t at = 0;
  for (auto _ : state) {
    const void* p = memmem(t.data(), t.size(), w, std::strlen(w));
    at = p ? size_t(static_cast<const char*>(p) - t.data()) : 0;
    benchmark::DoNotOptimize(at);
  }
  report(state, at);
}
BENCHMARK(BM_Memmem)->Arg(0)->Arg(1);

// memchr of the text's rarest byte ('Q', '4'), then a compare.
void BM_MemchrRareByte(benchmark::State& state) {
  const bool near = state.range(0) != 0;
  const std::string& t = text(near);
  const char* w = wanted(near);
  const size_t len = std::strlen(w), rare = near ? 11 : 0;
  size_t at = 0;
  for (auto _ : state) {
    at = 0;
    const char* p = t.data() + rare;
    const char* end = t.data() + t.size() - (len - rare) + 1;
    while (p < end && (p = static_cast<const char*>(std::memchr(p, w[rare], size_t(end - p))))) {
      if (std::memcmp(p - rare, w, len) == 0) {
        at = size_t(p - rare - t.data());
        break;
      }
      ++p;
    }
    benchmark::DoNotOptimize(at);
  }
  report(state, at);
}
BENCHMARK(BM_MemchrRareByte)->Arg(0)->Arg(1);

void BM_Horspool(benchmark::State& state) {
  const bool near = state.range(0) != 0;
  const std::string& t = text(near);
  const char* w = wanted(near);
  const size_t len = std::strlen(w);
  size_t shift[256];
  for (size_t& s : shift) s = len;
  for (size_t i = 0; i + 1 < len; ++i) shift[uint8_t(w[i])] = len - 1 - i;
  size_t at = 0;
  for (auto _ : state) {
    at = 0;
    for (size_t p = 0; p + len <= t.size(); p += shift[uint8_t(t[p + len - 1])]) {
      if (t[p + len - 1] == w[len - 1] && std::memcmp(t.data() + p, w, len) == 0) {
        at = p;
        break;
      }
    }
    benchmark::DoNotOptimize(at);
  }
  report(state, at);
}
BENCHMARK(BM_Horspool)->Arg(0)->Arg(1);

}  // namespace
