// The harness and the headless front end: delivery of keys, clicks and clock
// settings, captures, notes, the exit and the time-out, through tiny programs.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

using scenario::Result;
using scenario::Script;

// Writes text at row 0 onwards, plain video memory stores as the program makes.
void Put(int row, int col, const char* text) {
  for (; *text; ++text, ++col) {
    pc::video_ram[(row * 80 + col) * 2] = uint8_t(*text);
    pc::video_ram[(row * 80 + col) * 2 + 1] = 0x07;
  }
}

// Echoes each key's character on row 0; Esc ends with exit code 7.
void EchoProgram() {
  for (int col = 0;; ++col) {
    const uint16_t k = pc::int16_read_key();
    if (k == pc::kKeyEsc) pc::int21_exit(7);
    const char s[2] = {char(k & 0xFF), 0};
    Put(0, col % 80, s);
  }
}

TEST(Harness, KeysReachTheProgramAndCapturesShowEachStep) {
  const Result r = Script("/")
                       .keys("ab")
                       .capture()
                       .keys("c")
                       .capture()
                       .key(pc::kKeyEsc)
                       .run_program(EchoProgram, 5000);
  ASSERT_FALSE(r.crashed);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(0, 0, 2), std::string("ab\0", 3));
  EXPECT_EQ(r.shots[1].text(0, 0, 2), "abc");
  EXPECT_TRUE(r.quit);
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_FALSE(r.ran_dry);
  EXPECT_EQ(r.last.text(0, 0, 2), "abc");
}

TEST(Harness, ScriptRunningDryEndsWithTheFinalScreen) {
  const Result r = Script("/").keys("xy").run_program(EchoProgram, 5000);
  EXPECT_FALSE(r.crashed);
  EXPECT_TRUE(r.ran_dry);
  EXPECT_FALSE(r.quit);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.shots.empty());
  EXPECT_EQ(r.last.text(0, 0, 1), "xy");
  EXPECT_NE(r.last.dump().find("xy"), std::string::npos);
}

void SpinProgram() {
  volatile int spins = 0;
  for (;;) spins = spins + 1;
}
void AbortProgram() { std::abort(); }

TEST(Harness, ProgramThatNeverIdlesOrDiesIsReportedAsCrashed) {
  EXPECT_TRUE(Script("/").keys("a").run_program(SpinProgram, 300).crashed);
  EXPECT_TRUE(Script("/").run_program(AbortProgram, 5000).crashed);
}

// Shows the mouse state on row 1 at every idle; a key ends the program.
void MouseProgram() {
  pc::int33_reset(nullptr);
  uint16_t k;
  while (!pc::int16_peek_key(&k)) {
    uint16_t b, x, y, presses, px, py;
    pc::int33_get_state(&b, &x, &y);
    pc::int33_get_presses(0, &b, &presses, &px, &py);
    char line[64];
    snprintf(line, sizeof(line), "b%u x%u y%u", b, x, y);
    Put(1, 0, "                    ");
    Put(1, 0, line);
    if (presses) {
      snprintf(line, sizeof(line), "p%u %u,%u", presses, px, py);
      Put(2, 0, line);
    }
    pc::int28_idle();
  }
  pc::int21_exit(0);
}

TEST(Harness, MouseEventsSetButtonsPositionAndPresses) {
  const Result r = Script("/")
                       .press(3, 10, 2)
                       .capture()
                       .release(4, 12)
                       .capture()
                       .move(30, 90)  // clamped to the screen
                       .capture()
                       .key('q')
                       .run_program(MouseProgram, 5000);
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_EQ(r.shots[0].text(1, 0, 9), "b2 x80 y24");
  EXPECT_EQ(r.shots[1].text(1, 0, 9), "b0 x96 y32");
  EXPECT_EQ(r.shots[2].text(1, 0, 11), "b0 x632 y192");
  // Only the left button's presses are asked for; the right press left none.
  EXPECT_EQ(r.shots[2].text(2, 0, 1), std::string(2, '\0'));

  const Result left = Script("/").click(5, 6).capture().key('q').run_program(MouseProgram, 5000);
  ASSERT_EQ(left.shots.size(), 1u);
  EXPECT_EQ(left.shots[0].text(2, 0, 7), "p1 48,40");
}

TEST(Harness, WithoutMouseTheDriverIsAbsent) {
  const Result r = Script("/").no_mouse().run_program(
      [] {
        uint16_t buttons = 9;
        Put(0, 0, pc::int33_reset(&buttons) == 0 && buttons == 0 ? "none" : "some");
        pc::int28_idle();
      },
      5000);
  EXPECT_EQ(r.last.text(0, 0, 3), "none");
}

// Polls for a key without ever idling, as the print engine does per character.
void BusyPrintProgram() {
  uint16_t k = 0;
  while (!pc::int16_peek_key(&k)) {
  }
  pc::int21_exit(uint8_t(pc::int16_read_key() >> 8));
}

TEST(Harness, EagerKeysArriveAtPollsOrdinaryOnesOnlyWhenIdle) {
  const Result eager = Script("/").eager_key(pc::kKeyEsc).run_program(BusyPrintProgram, 5000);
  EXPECT_TRUE(eager.quit);
  EXPECT_EQ(eager.exit_code, pc::kScanEsc);
  EXPECT_TRUE(Script("/").key(pc::kKeyEsc).run_program(BusyPrintProgram, 300).crashed);
}

// Shows the clock at every key; sounds a note of 10 hundredths on 'b'.
void ClockProgram() {
  for (;;) {
    const uint16_t k = pc::int16_read_key();
    if ((k & 0xFF) == 'b') {
      pc::speaker_on(2530);
      pc::idle_wait(10);
      pc::speaker_off();
      continue;
    }
    if ((k & 0xFF) == 'w') pc::idle_wait(500);
    pc::DosDate d;
    pc::DosTime t;
    pc::int21_get_date(&d);
    pc::int21_get_time(&t);
    char line[64];
    snprintf(line, sizeof(line), "%04u-%02u-%02u %u %02u:%02u:%02u", d.year, d.month, d.day,
             d.weekday, t.hour, t.minute, t.second);
    Put(0, 0, line);
  }
}

TEST(Harness, VirtualClockIsSetByTheScriptAndMovesWithPauses) {
  const Result r = Script("/")
                       .clock(2024, 2, 28, 23, 59, 58)
                       .key('t')
                       .capture()
                       .key('w')  // five seconds: into the leap day
                       .capture()
                       .clock(2026, 12, 31, 8, 30)
                       .key('t')
                       .key('b')
                       .run_program(ClockProgram, 5000);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_EQ(r.shots[0].text(0, 0, 20), "2024-02-28 3 23:59:58");
  EXPECT_EQ(r.shots[1].text(0, 0, 20), "2024-02-29 4 00:00:03");
  EXPECT_EQ(r.last.text(0, 0, 20), "2026-12-31 4 08:30:00");
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].divisor, 2530);
  EXPECT_EQ(r.notes[0].hundredths, 10);
}

// After a key the program pauses, then changes the screen, then waits again.
void PauseThenDrawProgram() {
  pc::int16_read_key();
  pc::idle_wait(20);
  Put(0, 0, "after");
  pc::int16_read_key();
}

TEST(Harness, CaptureWaitsForTheProgramToIdleNotForAPause) {
  const Result r = Script("/").key('a').capture().run_program(PauseThenDrawProgram, 5000);
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(r.shots[0].text(0, 0, 4), "after");
}

TEST(Harness, ConfigReachesVideoEnvironmentAndCursor) {
  const Result r =
      Script("/")
          .mono()
          .env("QUILDATA=C:\\CFG")
          .run_program(
              [] {
                const char* env = pc::dos_environment_block(nullptr);
                const bool found = std::strcmp(env, "QUILDATA=C:\\CFG") == 0 && env[16] == '\0';
                Put(0, 0, pc::bios_video_segment() == pc::kSegmentMono ? "mono" : "colr");
                Put(1, 0, found && std::getenv("QUILDATA") ? "env" : "noe");
                pc::int10_set_cursor_pos(5, 7);
                pc::int10_set_cursor_shape(6, 7);
                pc::int28_idle();
              },
              5000);
  EXPECT_EQ(r.last.text(0, 0, 3), "mono");
  EXPECT_EQ(r.last.text(1, 0, 2), "env");
  EXPECT_EQ(r.last.cursor_row, 5);
  EXPECT_EQ(r.last.cursor_col, 7);
  EXPECT_TRUE(r.last.cursor_visible);
}

}  // namespace

namespace {

// The whole program through run(): it starts on the file list of C:\ (the
// test directory), and Esc, Y quits with code 0.
TEST(Harness, RunsTheWholeProgram) {
  scenario::TempDir dir;
  scenario::write_quiet_settings(dir.path());
  dir.file("README.TXT", "hello\r\n");
  const Result r =
      Script(dir.path()).env("QUILDATA=C:\\").capture().key(pc::kKeyEsc).keys("y").run();
  ASSERT_FALSE(r.crashed) << r.last.dump();
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_NE(r.shots[0].row(0).find("PATH:C:\\"), std::string::npos) << r.shots[0].dump();
  EXPECT_NE(r.shots[0].dump().find("README.TXT"), std::string::npos) << r.shots[0].dump();
  EXPECT_TRUE(r.quit);
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
