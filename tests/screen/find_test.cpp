// Finding in the whole program: / ? n N in the viewer (the row of a match on
// top, the matches marked until a move, a miss on the key bar, Esc during a
// long search, code page 437 and UTF-8 texts), and / in the file list (the
// next page, a host name behind an alias, the marks asked about, a miss).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness.h"
#include "platform/keys.h"
#include "state/settings_record.h"

namespace {

using pc::headless::Event;
using scenario::Result;
using scenario::Screen;
using scenario::Session;

const SettingsRecord& d = kDefaultSettings;
constexpr uint16_t kErrorNote1 = 3376;  // the first note of the error beep

int error_beeps(const Result& r) {
  int n = 0;
  for (const auto& note : r.notes) n += note.divisor == kErrorNote1;
  return n;
}

std::string trimmed(const Screen& s, int r) {
  std::string t = s.row(r);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// Columns of row r in the mark colour, as "c0-c1" runs.
std::string marked(const Screen& s, int r) {
  std::string out;
  for (int c = 0; c < 80; ++c) {
    if (s.attr[r][c] != d.color_mark || (c > 0 && s.attr[r][c - 1] == d.color_mark)) continue;
    int e = c;
    while (e + 1 < 80 && s.attr[r][e + 1] == d.color_mark) ++e;
    if (!out.empty()) out += ' ';
    out += std::to_string(c);
    out += '-';
    out += std::to_string(e);
  }
  return out;
}

// Rows of the text area with a mark, as "row:runs".
std::string marks(const Screen& s) {
  std::string out;
  for (int r = 0; r < 24; ++r)
    if (!marked(s, r).empty()) {
      if (!out.empty()) out += ' ';
      out += std::to_string(r);
      out += ':';
      out += marked(s, r);
    }
  return out;
}

// 300 lines "Line NNNN", those numbered 30, 90 and 295 followed by " target".
std::string numbered() {
  std::string s;
  for (int i = 0; i < 300; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Line %04d%s", i,
                  i == 30 || i == 90 || i == 295 ? " target" : "");
    s += std::string(buf) + "\n";
  }
  return s;
}

Event paste(const std::string& utf8) {
  Event e;
  e.kind = Event::kPaste;
  e.text = utf8;
  return e;
}

TEST(ViewerFind, ForwardsBackwardsMarksAndMisses) {
  Session s;
  s.dir.file("A.TXT", numbered());
  s.script.keys("VV/target").key(pc::kKeyEnter).capture();  // 0: line 30 on top
  s.script.keys("n").capture();                             // 1: line 90
  s.script.keys("N").capture();                             // 2: back to line 30
  s.script.keys("?").key(pc::kKeyEnter).capture();          // 3: the text offered; none before
  s.script.keys("n").capture();                             // 4: n goes on backwards: none
  s.script.keys("NN").capture();                            // 5: 90, then 295: the last screen
  s.script.keys("N").capture();                             // 6: no wrap
  s.script.key(pc::kKeyDown).capture();                     // 7: a move ends the marks
  const Result r = s.Go();
  ASSERT_EQ(r.shots.size(), 8u);
  EXPECT_EQ(trimmed(r.shots[0], 0), "Line 0030 target");
  EXPECT_EQ(trimmed(r.shots[0], 1), "Line 0031");
  EXPECT_EQ(marks(r.shots[0]), "0:10-15");
  EXPECT_EQ(r.shots[0].text(24, 0, 7), "[~Esc~~]");
  EXPECT_EQ(trimmed(r.shots[1], 0), "Line 0090 target");
  EXPECT_EQ(trimmed(r.shots[2], 0), "Line 0030 target");
  for (int i : {3, 4}) {
    EXPECT_EQ(trimmed(r.shots[i], 0), "Line 0030 target") << i;
    EXPECT_EQ(trimmed(r.shots[i], 24), " Not found: target") << i;
    EXPECT_EQ(r.shots[i].text(24, 0, 17), " Not found: target");
  }
  EXPECT_EQ(error_beeps(r), 3);  // the two misses and the one at the end
  // Line 295 is too near the end to stand on top: the last screen shows it.
  EXPECT_EQ(trimmed(r.shots[5], 0), "Line 0277");
  EXPECT_EQ(marks(r.shots[5]), "18:10-15");
  EXPECT_EQ(trimmed(r.shots[6], 0), "Line 0277");
  EXPECT_EQ(trimmed(r.shots[6], 24), " Not found: target");
  EXPECT_EQ(marks(r.shots[7]), "");
}

TEST(ViewerFind, CodePageAndUtf8Texts) {
  // Code page 437: the typed text in its bytes, any case; the whole file fits,
  // so only the marks show.
  {
    Session s;
    s.dir.file("A.TXT", "Herr M\x81ller und HERR M\x9aLLER\n");
    s.script.keys("VV/m").key(0x0081).keys("ller").key(pc::kKeyEnter).capture();
    s.script.keys("/M").key(0x0081).keys("ller").key(pc::kKeyEnter).capture();
    const Result r = s.Go();
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(marks(r.shots[0]), "0:5-10 21-26");
    EXPECT_EQ(marks(r.shots[1]), "0:5-10");
  }
  // UTF-8: a Cyrillic text pasted finds its capitals.
  {
    Session s;
    std::string text = "\xd0\xbf\xd0\xb5\xd1\x80\xd0\xb2\xd0\xb0\xd1\x8f\n";  // первая
    for (int i = 0; i < 80; ++i)
      text += i == 33 ? "xx \xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2\n" : "-\n";
    s.dir.file("A.TXT", text);
    s.script.keys("VV/").event(
        paste("\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"));  // привет
    s.script.capture().key(pc::kKeyEnter).capture();
    const Result r = s.Go();
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(r.shots[0].shown(24), "Find: \xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");
    EXPECT_EQ(r.shots[1].shown(0), "xx \xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2");
    EXPECT_EQ(marks(r.shots[1]), "0:3-8");
  }
}

TEST(ViewerFind, EscStopsALongSearch) {
  Session s;
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "a line of text that never holds the word\n";
  text += "needle\n";
  s.dir.file("A.TXT", text);
  s.script.keys("VV/needle").key(pc::kKeyEnter).eager_key(pc::kKeyEsc).capture();
  s.script.keys("n").capture();  // the search again, to its end
  const Result r = s.Go();
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(trimmed(r.shots[0], 0), "a line of text that never holds the word");
  EXPECT_EQ(r.shots[0].text(24, 0, 7), "[~Esc~~]");  // still viewing, nothing moved
  EXPECT_EQ(marks(r.shots[0]), "");
  EXPECT_EQ(trimmed(r.shots[1], 22), "needle");  // the last screen
  EXPECT_EQ(marks(r.shots[1]), "22:0-5");
}

// The cursor slot: the cells in the cursor colour, as "row,col".
std::string cursor_slot(const Screen& s) {
  for (int r = 5; r <= 23; ++r)
    for (int c = 1; c <= 66; c += 13)
      if (s.attr[r][c] == d.color_cursor) return std::to_string(r) + "," + std::to_string(c);
  return "none";
}

TEST(ListFind, NextPageMarksAndMisses) {
  Session s;
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    s.dir.file(name, "x");
  }
  s.script.keys(" ").key(pc::kKeyHome);                       // F000 marked
  s.script.keys("/f015").key(pc::kKeyEnter).capture();        // 0: F015, same page
  s.script.keys("/f150").key(pc::kKeyEnter).capture();        // 1: asked about the mark
  s.script.keys("n").capture();                               // 2: nothing moves
  s.script.keys("/").key(pc::kKeyEnter).keys("y").capture();  // 3: page 2, F150
  s.script.keys("/").key(pc::kKeyEnter).capture();            // 4: F150 alone: found again
  s.script.keys("/F2").key(pc::kKeyEnter).capture();          // 5: a miss
  const Result r = s.Go();
  ASSERT_EQ(r.shots.size(), 6u);
  EXPECT_EQ(cursor_slot(r.shots[0]), "20,1");
  EXPECT_EQ(r.shots[1].text(24, 1, 35), "Marks on this page will be cleared.");
  EXPECT_EQ(cursor_slot(r.shots[2]), "20,1");
  EXPECT_EQ(r.shots[2].text(5, 13, 13), "\x1B");  // the mark (on a file of today) stands
  EXPECT_EQ(r.shots[2].text(24, 0, 7), "\xBA Pmode:");
  EXPECT_EQ(cursor_slot(r.shots[3]), "22,14");
  EXPECT_EQ(r.shots[3].text(22, 14, 21), "F150.TXT");
  EXPECT_EQ(r.shots[3].text(4, 1, 11), "[~Page Dn~]");
  EXPECT_EQ(cursor_slot(r.shots[4]), "22,14");
  EXPECT_EQ(cursor_slot(r.shots[5]), "22,14");
  EXPECT_EQ(error_beeps(r), 1);
}

TEST(ListFind, HostNameBehindAnAlias) {
  Session s;
  s.dir.file("Quarterly Report.txt", "x");
  s.dir.file("A.TXT", "x");
  s.dir.file("Z.TXT", "x");
  s.script.keys("/report").key(pc::kKeyEnter).capture();  // 0: the host name, any case
  s.script.key(pc::kKeyHome).keys("/Report").key(pc::kKeyEnter).capture();  // 1: exact
  s.script.key(pc::kKeyHome).keys("/REPORT").key(pc::kKeyEnter).capture();  // 2: a miss
  s.script.keys("/quarte~").key(pc::kKeyEnter).capture();                   // 3: the name as shown
  const Result r = s.Go();
  ASSERT_EQ(r.shots.size(), 4u);
  // A.TXT, QUARTE~1.TXT, Z.TXT (the settings file may follow).
  EXPECT_EQ(r.shots[0].text(6, 1, 12), "QUARTE~1.TXT") << r.shots[0].dump();
  EXPECT_EQ(cursor_slot(r.shots[0]), "6,1");
  EXPECT_EQ(cursor_slot(r.shots[1]), "6,1");
  EXPECT_EQ(cursor_slot(r.shots[2]), "5,1");
  EXPECT_EQ(cursor_slot(r.shots[3]), "6,1");
  EXPECT_EQ(error_beeps(r), 1);
}

}  // namespace
