// The home screen's costs: scanning, sorting and showing the first page of a
// directory of 100,000 files, drawing one page, and moving the cursor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/directory.h"
#include "files/file_list.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/short_names.h"
#include "platform/video.h"
#include "screen/screen_writer.h"
#include "screen/slot_page.h"
#include "state/settings_record.h"

namespace {

constexpr int kFiles = 100000;

// A directory of kFiles empty files with names of mixed case and random
// extensions, so the host's order is not the list's order. Made once, removed
// at exit.
struct BigDirectory {
  std::string root, dir;
  BigDirectory() {
    char tmpl[] = "/tmp/quil-bench-XXXXXX";
    root = mkdtemp(tmpl);
    dir = root + "/big";
    std::filesystem::create_directory(dir);
    std::mt19937 rng(1);
    const char* exts[] = {"txt", "doc", "c", "h", "md", "log", ""};
    for (int i = 0; i < kFiles; ++i) {
      std::string name;
      for (int k = 0; k < 8; ++k) {
        char c = char('a' + rng() % 26);
        name += rng() % 2 ? char(c - 32) : c;
      }
      const char* ext = exts[rng() % 7];
      if (*ext) name += std::string(".") + ext;
      int fd = open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) close(fd);
    }
    for (int i = 0; i < 20; ++i)
      std::filesystem::create_directory(dir + "/sub" + std::to_string(i));
    // A directory changed within the last seconds is read again at every look-up
    // (its stamp cannot tell a later change); a user's directory is older.
    utimbuf old{time(nullptr) - 3600, time(nullptr) - 3600};
    utime(dir.c_str(), &old);
  }
  ~BigDirectory() { std::filesystem::remove_all(root); }
};

BigDirectory& Big() {
  static BigDirectory big;
  return big;
}

void EnterBig(uint8_t sort_mode) {
  BigDirectory& big = Big();
  pc::dos_configure(big.root, {}, big.dir);
  settings = kDefaultSettings;
  settings.sort_mode = sort_mode;
  settings.sort_key_length = sort_mode == 1 ? 3 : 12;
  settings.sort_key_offset = sort_mode == 1 ? 10 : 0;
}

// What a re-read costs the user: both find passes, both sorts and the first
// page (114 attribute queries and opens). `cold` makes the DOS layer read the
// host directory again, as after a change; `first` as at the start of a run,
// with no 8.3 name given yet.
void ScanSortFirstPage(benchmark::State& state, uint8_t sort_mode, bool cold, bool first = false) {
  EnterBig(sort_mode);
  for (auto _ : state) {
    if (first) pc::dosfs::forget_listings();
    if (cold) pc::dosfs::invalidate_listing(Big().dir);
    ScanDirectory();
    SortEntries(first_file, pass_count);
    ShowPageFromTop();
    benchmark::DoNotOptimize(entry_count);
  }
  state.counters["entries"] = entry_count;
}

void BM_ScanSortFirstPage_Cold(benchmark::State& s) { ScanSortFirstPage(s, 0, true); }
void BM_ScanSortFirstPage_Warm(benchmark::State& s) { ScanSortFirstPage(s, 0, false); }
void BM_ScanSortFirstPage_Extension(benchmark::State& s) { ScanSortFirstPage(s, 1, false); }
void BM_ScanSortFirstPage_FirstOfRun(benchmark::State& s) { ScanSortFirstPage(s, 0, true, true); }
BENCHMARK(BM_ScanSortFirstPage_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSortFirstPage_FirstOfRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSortFirstPage_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSortFirstPage_Extension)->Unit(benchmark::kMillisecond);

// The sort alone on the full list, from DOS order each time.
void BM_SortFullList(benchmark::State& state) {
  EnterBig(0);
  ScanDirectory();
  const std::vector<char> dos_order(DirectoryList,
                                    DirectoryList + size_t(entry_count) * kEntrySize);
  sort_label_quiet = 1;
  for (auto _ : state) {
    std::memcpy(DirectoryList, dos_order.data(), dos_order.size());
    SortEntries(first_file, pass_count);
    sort_label_quiet = 1;
  }
  state.counters["entries"] = pass_count;
}
BENCHMARK(BM_SortFullList)->Unit(benchmark::kMillisecond);

// One page: its 114 entries drawn with their kinds.
void BM_PageDraw(benchmark::State& state) {
  EnterBig(0);
  ScanDirectory();
  SortEntries(first_file, pass_count);
  for (auto _ : state) {
    ShowPageFromTop();
    benchmark::DoNotOptimize(pc::video_ram[0]);
  }
}
BENCHMARK(BM_PageDraw)->Unit(benchmark::kMicrosecond);

// A cursor move, and how many cells of the screen it changes: the terminal
// is sent only those.
void BM_CursorMove(benchmark::State& state) {
  EnterBig(0);
  ScanDirectory();
  SortEntries(first_file, pass_count);
  ShowPageFromTop();
  cur_row = kListTop;
  cur_col = kFirstSlotCol;
  PaintSlot(settings.color_cursor);
  static uint8_t before[sizeof pc::video_ram];
  int64_t changed = 0, moves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(before, pc::video_ram, sizeof before);
    state.ResumeTiming();
    if (moves % 2 == 0)
      CursorDown();
    else
      CursorUp();
    state.PauseTiming();
    for (size_t i = 0; i < sizeof before; ++i) changed += before[i] != pc::video_ram[i];
    ++moves;
    state.ResumeTiming();
  }
  state.counters["bytes_changed_per_move"] = double(changed) / double(moves);
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

}  // namespace
