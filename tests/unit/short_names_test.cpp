// 8.3 names of host directory entries: which names keep their own, the aliases
// of the others, and lookups by either.
#include "platform/short_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using pc::dosfs::build_listing;

std::string short_of(const pc::dosfs::DirListing& l, const std::string& host) {
  int i = l.find_host(host);
  return i < 0 ? "<none>" : std::string(l.entries[i].short_name);
}

TEST(ShortNames, AliasRules) {
  struct Row {
    std::vector<std::string> names;  // one directory
    std::string host;                // the entry looked at
    std::string short_name;
  };
  const Row rows[] = {
      {{"readme.txt"}, "readme.txt", "README.TXT"},
      {{"MAKEFILE"}, "MAKEFILE", "MAKEFILE"},
      {{"caf\xc3\xa9.txt"}, "caf\xc3\xa9.txt", "CAF\x90.TXT"},  // e acute has a capital
      // Twelve characters in twenty bytes still fit.
      {{"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.txt"},
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.txt",
       "\x90\x90\x90\x90\x90\x90\x90\x90.TXT"},
      {{"longfilename.txt"}, "longfilename.txt", "LONGFI~1.TXT"},
      {{"toolongext.html"}, "toolongext.html", "TOOLON~1.HTM"},
      {{"x.html"}, "x.html", "X~1.HTM"},
      {{"archive.tar.gz"}, "archive.tar.gz", "ARCHIV~1.GZ"},
      {{".bashrc"}, ".bashrc", "BASHRC~1"},
      {{"name."}, "name.", "NAME~1"},
      {{"my file.txt"}, "my file.txt", "MY_FIL~1.TXT"},
      {{"a[1]+b.c"}, "a[1]+b.c", "A_1__B~1.C"},
      {{"\xe6\x97\xa5\xe6\x9c\xac.txt"}, "\xe6\x97\xa5\xe6\x9c\xac.txt", "__~1.TXT"},
      // Upper- and lower-case twins: the first in byte order keeps the name.
      {{"readme.txt", "README.TXT"}, "README.TXT", "README.TXT"},
      {{"readme.txt", "README.TXT"}, "readme.txt", "README~1.TXT"},
      // Clashing aliases count up in sorted order of the host names.
      {{"longfilenamf.txt", "longfilename.txt"}, "longfilename.txt", "LONGFI~1.TXT"},
      {{"longfilenamf.txt", "longfilename.txt"}, "longfilenamf.txt", "LONGFI~2.TXT"},
      // An alias never takes a name a host entry has of its own.
      {{"LONGFI~1.TXT", "longfilename.txt"}, "longfilename.txt", "LONGFI~2.TXT"},
      // Invalid UTF-8 gets an alias too, and sorts after the Japanese name.
      {{"\xff\xfe.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt"}, "\xff\xfe.txt", "__~2.TXT"},
  };
  for (const Row& r : rows) {
    auto l = build_listing(r.names);
    EXPECT_EQ(short_of(*l, r.host), r.short_name) << r.host;
  }
}

// The names that fit 8.3 as they are, at the edges of each rule, in ASCII and
// beyond it: "" where the name needs an alias.
TEST(ShortNames, WhichNamesFitAsTheyAre) {
  const std::pair<const char*, const char*> rows[] = {
      {"x", "X"},
      {"abcdefgh.txt", "ABCDEFGH.TXT"},
      {"Ab~1.Txt", "AB~1.TXT"},
      {"abcdefghi", ""},
      {"abcdefghi.t", ""},
      {"abc.defg", ""},
      {"abc.", ""},
      {".txt", ""},
      {"a.b.c", ""},
      {"a b", ""},
      {"a\x7f", ""},
      {"a\x01", ""},
      {"a;b", ""},
      {"abcdefghijklm", ""},
      {"caf\xc3\xa9.txt", "CAF\x90.TXT"},
      {"caf\xc3\xa9.text", ""},
      {"caf\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", ""},
      {"\xff.txt", ""},
  };
  for (const auto& [host, want] : rows) {
    std::string got = "<unset>";
    const bool fits = pc::dosfs::fits_8_3(host, &got);
    EXPECT_EQ(fits ? got : std::string(), want) << host;
  }
}

TEST(ShortNames, TenthAliasShortensItsBase) {
  std::vector<std::string> names;
  for (int i = 0; i < 11; ++i) names.push_back("abcdefgh" + std::to_string(i + 10) + ".txt");
  auto l = build_listing(names);
  EXPECT_EQ(short_of(*l, "abcdefgh18.txt"), "ABCDEF~9.TXT");
  EXPECT_EQ(short_of(*l, "abcdefgh19.txt"), "ABCDE~10.TXT");
  EXPECT_EQ(short_of(*l, "abcdefgh20.txt"), "ABCDE~11.TXT");
}

TEST(ShortNames, UniqueAndIndependentOfReadOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back("Report " + std::to_string(i) + ".text");
    names.push_back("report" + std::to_string(i % 7) + ".TXT");
    names.push_back(std::string("R").append(std::to_string(i)));
  }
  auto a = build_listing(names);
  std::shuffle(names.begin(), names.end(), std::mt19937(42));
  auto b = build_listing(names);
  ASSERT_EQ(a->entries.size(), b->entries.size());
  std::vector<std::string> seen;
  for (size_t i = 0; i < a->entries.size(); ++i) {
    EXPECT_EQ(a->entries[i].host, b->entries[i].host);
    EXPECT_EQ(a->entries[i].short_name, b->entries[i].short_name);
    const std::string s(a->entries[i].short_name);
    EXPECT_LE(s.size(), 12u) << s;
    seen.push_back(s);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// A directory large enough to be listed on several threads gets exactly the
// listing one thread gives: names in random read order, a BASE.EXT of 20,000
// aliases, case twins, literal names that look like aliases, and BASE.EXTs
// whose aliases meet once the number shortens a base (ABCDEF~9, then ABCDE~10,
// which "abcde.text" and its case variants also reach).
TEST(ShortNames, ManyThreadsGiveWhatOneGives) {
  std::mt19937 rng(7);
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) names.push_back("report " + std::to_string(i) + " final.text");
  for (int i = 0; i < 30000; ++i) {
    std::string s;
    for (int k = 0, n = 9 + int(rng() % 10); k < n; ++k)
      s += "abcdefghijklmnopqrstuvwxyz0123"[rng() % 30];
    names.push_back(s + (i % 3 ? ".txt" : ".doc"));
  }
  for (int i = 0; i < 5000; ++i) {
    names.push_back("Note" + std::to_string(i) + ".txt");
    names.push_back("NOTE" + std::to_string(i) + ".TXT");
  }
  for (const char* taken : {"REPORT~1.TEX", "REPORT~3.TEX", "REPORT~4.TEX"}) names.push_back(taken);
  for (int i = 0; i < 32; ++i) {
    std::string v = "abcde";
    for (int k = 0; k < 5; ++k)
      if (i >> k & 1) v[k] = char(v[k] - 32);
    names.push_back(v + ".text");
    names.push_back(v + "fxyz" + std::to_string(i) + ".text");
  }
  std::shuffle(names.begin(), names.end(), rng);

  const unsigned threads = pc::dosfs::listing_threads;
  const size_t names_a_thread = pc::dosfs::listing_names_a_thread;
  pc::dosfs::listing_threads = 1;
  auto one = build_listing(names);
  pc::dosfs::listing_threads = 4;
  pc::dosfs::listing_names_a_thread = 8192;
  auto many = build_listing(names);
  pc::dosfs::listing_threads = threads;
  pc::dosfs::listing_names_a_thread = names_a_thread;

  ASSERT_EQ(one->entries.size(), many->entries.size());
  std::vector<std::string> seen;
  for (size_t i = 0; i < one->entries.size(); ++i) {
    ASSERT_EQ(one->entries[i].host, many->entries[i].host);
    EXPECT_EQ(one->entries[i].short_name, many->entries[i].short_name) << one->entries[i].host;
    seen.emplace_back(one->entries[i].short_name);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(short_of(*many, "REPORT~1.TEX"), "REPORT~1.TEX");
  EXPECT_EQ(short_of(*many, "report 0 final.text"), "REPORT~2.TEX");
  EXPECT_EQ(short_of(*many, "report 1 final.text"), "REPORT~5.TEX");
  EXPECT_EQ(short_of(*many, "NOTE7.TXT"), "NOTE7.TXT");
  EXPECT_EQ(short_of(*many, "Note7.txt"), "NOTE7~1.TXT");
}

TEST(ShortNames, LookupByHostNameAliasOrAnyCase) {
  auto l = build_listing({"README.TXT", "readme.txt", "Long Name.text", "notes", "."});
  struct Row {
    std::string typed;  // code page 437, as the program passes it
    std::string host;   // "" when nothing matches
  };
  const Row rows[] = {
      {"README.TXT", "README.TXT"},
      {"readme.txt", "readme.txt"},
      {"ReadMe.Txt", "README.TXT"},
      {"README~1.TXT", "readme.txt"},
      {"readme~1.txt", "readme.txt"},
      {"LONG_N~1.TEX", "Long Name.text"},
      {"long name.TEXT", "Long Name.text"},
      {"NOTES", "notes"},
      {"NOTES.", ""},
      {"NOTE", ""},
      {"*.*", ""},
  };
  for (const Row& r : rows) {
    int i = l->lookup(r.typed);
    EXPECT_EQ(i < 0 ? "" : std::string(l->entries[i].host), r.host) << r.typed;
  }
}

// A directory changing under the run: every step adds and removes host names,
// then the 8.3 name of each name present is checked. A name keeps its 8.3 name
// while it exists, a gone name's 8.3 name finds nothing and goes to no other
// file, and a name that comes back gets its own again.
TEST(ShortNames, StayWithTheirFilesWithinARun) {
  char tmpl[] = "/tmp/short_names_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  struct Step {
    std::vector<std::string> add, remove;
    std::vector<std::pair<std::string, std::string>> expect;  // host name, 8.3 name
    std::vector<std::string> gone;                            // 8.3 names that find nothing
  };
  const Step steps[] = {
      {{"report_alpha.txt", "report_beta.txt", "report_gamma.txt", "readme.txt"},
       {},
       {{"report_alpha.txt", "REPORT~1.TXT"},
        {"report_beta.txt", "REPORT~2.TXT"},
        {"report_gamma.txt", "REPORT~3.TXT"},
        {"readme.txt", "README.TXT"}},
       {}},
      {{"report_delta.txt", "README.TXT"},
       {"report_alpha.txt"},
       {{"report_beta.txt", "REPORT~2.TXT"},
        {"report_gamma.txt", "REPORT~3.TXT"},
        {"report_delta.txt", "REPORT~4.TXT"},
        {"readme.txt", "README.TXT"},  // it had the name first
        {"README.TXT", "README~1.TXT"}},
       {"REPORT~1.TXT"}},
      // readme.txt is gone; its 8.3 name is now the exact host name of
      // README.TXT, which is found by it as by its own 8.3 name.
      {{"report_alpha.txt"},
       {"readme.txt"},
       {{"report_alpha.txt", "REPORT~1.TXT"}, {"README.TXT", "README~1.TXT"}},
       {}},
  };
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& step = steps[k];
    for (const auto& n : step.add) std::ofstream(dir + "/" + n) << n;
    for (const auto& n : step.remove) unlink((dir + "/" + n).c_str());
    int error = 0;
    auto l = pc::dosfs::dir_listing(dir, &error);
    ASSERT_TRUE(l) << error;
    for (const auto& [host, short_name] : step.expect) {
      EXPECT_EQ(short_of(*l, host), short_name) << "step " << k << " " << host;
      EXPECT_EQ(l->lookup(short_name), l->find_host(host)) << "step " << k << " " << short_name;
    }
    for (const auto& short_name : step.gone) {
      std::string was;
      EXPECT_EQ(l->lookup(short_name, &was), -1) << "step " << k << " " << short_name;
      EXPECT_FALSE(was.empty()) << short_name;
    }
    if (k + 1 == std::size(steps)) {
      EXPECT_EQ(l->lookup("README.TXT"), l->find_host("README.TXT"));
    }
  }
  // A name bound for a copy keeps its 8.3 name once it is there, and that name
  // is taken from then on.
  std::string bound;
  bool exists = true;
  int error = 0;
  ASSERT_TRUE(pc::dosfs::bind_short_name(dir, "report_omega.txt", &bound, &exists, &error));
  EXPECT_EQ(bound, "REPORT~5.TXT");
  EXPECT_FALSE(exists);
  std::ofstream(dir + "/REPORT~5.TXT") << "typed";
  std::ofstream(dir + "/report_omega.txt") << "copied";
  auto l = pc::dosfs::dir_listing(dir, &error);
  ASSERT_TRUE(l);
  EXPECT_EQ(short_of(*l, "report_omega.txt"), "REPORT~5.TXT");
  EXPECT_EQ(short_of(*l, "REPORT~5.TXT"), "REPORT~6.TXT");
  ASSERT_TRUE(pc::dosfs::bind_short_name(dir, "report_beta.txt", &bound, &exists, &error));
  EXPECT_EQ(bound, "REPORT~2.TXT");
  EXPECT_TRUE(exists);
  std::filesystem::remove_all(dir);
}

// A directory whose listing has left the cache (more directories listed since
// than it holds) is remembered by its aliases alone: a file keeps its alias and
// a gone file's alias goes to no new one, though the directory changed while
// it was out.
TEST(ShortNames, AliasesOutliveTheCacheInLittleMemory) {
  char tmpl[] = "/tmp/short_names_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl, dir = root + "/a";
  std::filesystem::create_directory(dir);
  for (int i = 0; i < 6; ++i) std::ofstream(dir + "/report " + std::to_string(i) + ".text");
  for (int i = 0; i < 100; ++i) std::ofstream(dir + "/f" + std::to_string(i) + ".txt");
  pc::dosfs::forget_listings();
  int error = 0;
  auto l = pc::dosfs::dir_listing(dir, &error);
  ASSERT_TRUE(l);
  EXPECT_EQ(short_of(*l, "report 1.text"), "REPORT~2.TEX");
  l.reset();
  for (int k = 0; k < 80; ++k) {
    const std::string other = root + "/o" + std::to_string(k);
    std::filesystem::create_directory(other);
    std::ofstream(other + "/x.txt");
    ASSERT_TRUE(pc::dosfs::dir_listing(other, &error));
  }
  EXPECT_EQ(pc::dosfs::remembered_names(), 6u);
  std::filesystem::remove(dir + "/report 0.text");
  std::ofstream(dir + "/report 9.text");
  l = pc::dosfs::dir_listing(dir, &error);
  ASSERT_TRUE(l);
  EXPECT_EQ(short_of(*l, "report 1.text"), "REPORT~2.TEX");
  EXPECT_EQ(short_of(*l, "report 9.text"), "REPORT~7.TEX");
  EXPECT_EQ(short_of(*l, "f7.txt"), "F7.TXT");
  std::string was;
  EXPECT_EQ(l->lookup("REPORT~1.TEX", &was), -1);
  EXPECT_EQ(was, "report 0.text");
  pc::dosfs::forget_listings();
  std::filesystem::remove_all(root);
}

}  // namespace
