// The edit of a compiled terminal description that makes ncurses scroll with
// line deletes and inserts.
#include "platform/terminal_entry.h"

#include <gtest/gtest.h>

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

}  // namespace
