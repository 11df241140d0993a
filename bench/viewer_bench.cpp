// The viewer's costs on a 1 GB file: the first screen, End (also on UTF-8 text), a page down and
// up, a one-line move, and paging inside an over-long line. Each step is the move plus laying out
// the 24 rows it shows, reading through the 12,800-byte window.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "viewer/view_window.h"

namespace {

constexpr uint64_t kFileSize = uint64_t{1} << 30;
constexpr uint64_t kTextPart = 4 << 20;  // bytes of text at each end; the middle is a hole (NULs)

// A sparse 1 GB file: 4 MB of text lines at its start and at its end, zeros
// between (one over-long "line" of NUL bytes). Made once, removed at exit.
struct BigFile {
  std::string path;
  int fd = -1;
  // utf8: lines of German, Greek and CJK text in UTF-8.
  explicit BigFile(bool utf8) {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quil-view-bench-XXXXXX";
    fd = mkstemp(path.data());
    if (fd < 0 || ftruncate(fd, off_t(kFileSize)) != 0) std::abort();
    std::string text;
    for (int i = 0; text.size() < kTextPart; ++i) {
      text += (utf8 ? "Zeile " + std::to_string(i) +
                          ": Gr\xC3\xBC\xC3\x9F"
                          "e aus K\xC3\xB6ln, \xCE\x95\xCE\xBB\xCE\xBB"
                          "\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC, \xE6\xBC\xA2\xE5\xAD\x97 "
                    : "Line " + std::to_string(i) + " of the benchmark text, ") +
              std::string(size_t(i % 50), '-') + "\n";
    }
    text.resize(kTextPart);
    text.back() = '\n';
    if (pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size()) ||
        pwrite(fd, text.data(), text.size(), off_t(kFileSize - kTextPart)) !=
            ssize_t(text.size())) {
      std::abort();
    }
  }
  ~BigFile() {
    close(fd);
    unlink(path.c_str());
  }
};

BigFile& Big() {
  static BigFile big(false);
  return big;
}

BigFile& BigUtf8() {
  static BigFile big(true);
  return big;
}

uint32_t read_fd(void* ctx, uint64_t offset, uint8_t* buf, uint32_t count) {
  const ssize_t n = pread(*static_cast<int*>(ctx), buf, count, off_t(offset));
  return n > 0 ? uint32_t(n) : 0;
}

uint64_t size_fd(void* ctx) {
  const off_t end = lseek(*static_cast<int*>(ctx), 0, SEEK_END);
  return end > 0 ? uint64_t(end) : 0;
}

std::unique_ptr<ViewState> Open() {
  auto v = std::make_unique<ViewState>();
  view_open(*v, {read_fd, size_fd, &Big().fd}, false);
  return v;
}

void BM_ViewerFirstScreen(benchmark::State& state) {
  auto v = Open();
  ViewScreen screen;
  for (auto _ : state) {
    view_open(*v, {read_fd, size_fd, &Big().fd}, false);
    view_home(*v);
    render_view_screen(*v, &screen);
    benchmark::DoNotOptimize(screen.cells[23][0]);
  }
}
BENCHMARK(BM_ViewerFirstScreen)->Unit(benchmark::kMicrosecond);

void BM_ViewerEnd(benchmark::State& state) {
  auto v = Open();
  ViewScreen screen;
  view_home(*v);
  for (auto _ : state) {
    view_end(*v);  // reads the window afresh each time
    render_view_screen(*v, &screen);
    benchmark::DoNotOptimize(screen.cells[0][0]);
  }
  state.counters["reads"] =
      benchmark::Counter(double(v->block_reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ViewerEnd)->Unit(benchmark::kMicrosecond);

// End on the 1 GB file of UTF-8 text, laid out by characters.
void BM_ViewerEndUtf8(benchmark::State& state) {
  auto v = std::make_unique<ViewState>();
  view_open(*v, {read_fd, size_fd, &BigUtf8().fd}, false, true);
  ViewScreen screen;
  view_home(*v);
  for (auto _ : state) {
    view_end(*v);
    render_view_screen(*v, &screen);
    benchmark::DoNotOptimize(screen.cells[0][0]);
  }
  state.counters["reads"] =
      benchmark::Counter(double(v->block_reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ViewerEndUtf8)->Unit(benchmark::kMicrosecond);

// A page down and a page up, each drawn, at the start (0) or the end (1) of the
// file: the same cost wherever it happens.
void BM_ViewerPageDownUp(benchmark::State& state) {
  auto v = Open();
  ViewScreen screen;
  view_home(*v);
  for (int i = 0; i < 100; ++i) view_page_down(*v);
  if (state.range(0) == 1) {
    view_end(*v);
    for (int i = 0; i < 100; ++i) view_page_up(*v);
  }
  for (auto _ : state) {
    view_page_down(*v);
    render_view_screen(*v, &screen);
    view_page_up(*v);
    render_view_screen(*v, &screen);
    benchmark::DoNotOptimize(screen.cells[0][0]);
  }
}
BENCHMARK(BM_ViewerPageDownUp)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ViewerLineDownUp(benchmark::State& state) {
  auto v = Open();
  ViewScreen screen;
  view_home(*v);
  for (int i = 0; i < 100; ++i) view_page_down(*v);
  for (auto _ : state) {
    view_line_down(*v);
    render_view_screen(*v, &screen);
    view_line_up(*v);
    render_view_screen(*v, &screen);
    benchmark::DoNotOptimize(screen.cells[0][0]);
  }
}
BENCHMARK(BM_ViewerLineDownUp)->Unit(benchmark::kMicrosecond);

// The worst case for line moves: inside a run of a billion bytes without a line
// feed, where every row up is found by reading from the over-long line's forced
// break.
void BM_ViewerPageDownUpInOverlongLine(benchmark::State& state) {
  auto v = Open();
  ViewScreen screen;
  const uint64_t middle = kFileSize / 2 + 12345;
  const uint64_t line = line_start_of(*v, middle);
  v->top_line = {line, line};
  for (int i = 0; i < 300; ++i) view_line_down(*v);  // into the line, away from its break
  for (auto _ : state) {
    view_page_down(*v);
    render_view_screen(*v, &screen);
    view_page_up(*v);
    render_view_screen(*v, &screen);
    benchmark::DoNotOptimize(screen.cells[0][0]);
  }
}
BENCHMARK(BM_ViewerPageDownUpInOverlongLine)->Unit(benchmark::kMicrosecond);

}  // namespace
