// The edit of a compiled terminal description that makes ncurses scroll with
// line deletes and inserts.
#include "platform/terminal_entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kCsr = 3, kDl1 = 22, kIl1 = 53, kDl = 105, kIl = 108;

void Put16(std::string* s, int v) {
  s->push_back(char(v & 0xFF));
  s->push_back(char((v >> 8) & 0xFF));
}

// A compiled entry in either number format, holding the given strings
// (capability index -> text); every other string is absent.
std::string Entry(bool wide_numbers, const std::vector<std::pair<int, std::string>>& strings) {
  const std::string names = "test|a test terminal";
  const int bools = 3, nums = 2, strs = 120;
  std::string table;
  std::vector<int> offsets(strs, -1);
  for (const auto& [index, text] : strings) {
    offsets[size_t(index)] = int(table.size());
    table += text;
    table.push_back('\0');
  }
  std::string e;
  Put16(&e, wide_numbers ? 01036 : 0432);
  Put16(&e, int(names.size()) + 1);
  Put16(&e, bools);
  Put16(&e, nums);
  Put16(&e, strs);
  Put16(&e, int(table.size()));
  e += names;
  e.push_back('\0');
  e.append(size_t(bools), '\1');
  if (e.size() % 2) e.push_back('\0');
  for (int i = 0; i < nums; ++i) {
    Put16(&e, 80);
    if (wide_numbers) Put16(&e, 0);
  }
  for (int o : offsets) Put16(&e, o);
  return e + table;
}

int StringOffset(const std::string& e, bool wide_numbers, int index) {
  const std::string names = "test|a test terminal";
  size_t at = 12 + names.size() + 1 + 3;
  at += at % 2;
  at += 2 * (wide_numbers ? 4 : 2);
  at += size_t(index) * 2;
  return int16_t(uint16_t(uint8_t(e[at]) | uint8_t(e[at + 1]) << 8));
}

TEST(TerminalEntry, DropsTheScrollRegionWhenLinesCanBeEdited) {
  const std::string csr = "\x1b[%i%p1%d;%p2%dr";
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> strings;
    bool dropped;
  };
  const std::vector<Case> cases = {
      {"single-line edits", {{kCsr, csr}, {kDl1, "\x1b[M"}, {kIl1, "\x1b[L"}}, true},
      {"counted edits only", {{kCsr, csr}, {kDl, "\x1b[%p1%dM"}, {kIl, "\x1b[%p1%dL"}}, true},
      {"no insert-line", {{kCsr, csr}, {kDl1, "\x1b[M"}}, false},
      {"no delete-line", {{kCsr, csr}, {kIl1, "\x1b[L"}}, false},
      {"no scroll region", {{kDl1, "\x1b[M"}, {kIl1, "\x1b[L"}}, false},
  };
  for (bool wide : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (wide ? ", 32-bit numbers" : ", 16-bit numbers"));
      const std::string before = Entry(wide, c.strings);
      std::string entry = before, got;
      EXPECT_EQ(terminal_entry::drop_scroll_region(&entry, &got), c.dropped);
      if (c.dropped) {
        EXPECT_EQ(got, csr);
        EXPECT_EQ(StringOffset(entry, wide, kCsr), -1);
        // Nothing else changes: only csr's two offset bytes differ.
        ASSERT_EQ(entry.size(), before.size());
        int diffs = 0;
        for (size_t i = 0; i < entry.size(); ++i) diffs += entry[i] != before[i];
        EXPECT_EQ(diffs, 2);
      } else {
        EXPECT_EQ(entry, before);
      }
    }
  }
}

TEST(TerminalEntry, LeavesWhatItDoesNotUnderstand) {
  std::string csr;
  const std::string good = Entry(true, {{kCsr, "x"}, {kDl1, "d"}, {kIl1, "i"}});
  for (std::string bad : {std::string(), std::string("\x1a\x01", 2), good.substr(0, 100),
                          std::string("\x00\x00", 2) + good.substr(2)}) {
    const std::string before = bad;
    EXPECT_FALSE(terminal_entry::drop_scroll_region(&bad, &csr));
    EXPECT_EQ(bad, before);
  }
}

// The edited entry goes where ncurses will look (TERMINFO) while the object
// lives: in the runtime directory when there is one to use, else in /dev/shm or
// /tmp; then it is removed and TERMINFO is as it was.
TEST(TerminalEntry, EditedEntryLivesInATemporaryDirectory) {
  const char* term = "xterm-256color";
  if (access("/lib/terminfo/x/xterm-256color", R_OK) != 0 &&
      access("/usr/share/terminfo/x/xterm-256color", R_OK) != 0) {
    GTEST_SKIP() << "no xterm-256color entry here";
  }
  char runtime[] = "/tmp/quil-entry-test-XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  const std::string missing = std::string(runtime) + "/missing";
  struct Case {
    const char* what;
    const char* runtime;  // XDG_RUNTIME_DIR, or unset
    std::string under;    // where the directory must be; "" for /dev/shm or /tmp
  };
  const std::vector<Case> cases = {
      {"runtime directory", runtime, runtime},
      {"missing runtime directory", missing.c_str(), ""},
      {"no runtime directory", nullptr, ""},
  };
  unsetenv("TERMINFO_DIRS");
  setenv("TERMINFO", "/nowhere/at/all", 1);  // not searched first: holds no entry
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.runtime) {
      setenv("XDG_RUNTIME_DIR", c.runtime, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::string dir;
    {
      const terminal_entry::WithoutScrollRegion entry(term);
      ASSERT_TRUE(entry.active());
      EXPECT_FALSE(entry.scroll_region_cap().empty());
      dir = getenv("TERMINFO");
      const std::string parent = dir.substr(0, dir.rfind('/'));
      if (c.under.empty()) {
        EXPECT_TRUE(parent == "/dev/shm" || parent == "/tmp") << dir;
      } else {
        EXPECT_EQ(parent, c.under);
      }
      std::ifstream in(dir + "/x/" + term, std::ios::binary);
      std::string edited((std::istreambuf_iterator<char>(in)), {}), csr;
      ASSERT_FALSE(edited.empty());
      EXPECT_FALSE(terminal_entry::drop_scroll_region(&edited, &csr));  // csr is gone
    }
    EXPECT_STREQ(getenv("TERMINFO"), "/nowhere/at/all");
    struct stat st;
    EXPECT_NE(stat(dir.c_str(), &st), 0) << dir << " is left behind";
  }
  unsetenv("TERMINFO");
  unsetenv("XDG_RUNTIME_DIR");
  rmdir(runtime);
}

}  // namespace
