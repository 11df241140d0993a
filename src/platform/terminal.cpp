// The terminal front end: ncursesw draws video memory on the controlling
// terminal, the key decoder reads it, and the terminal is put back as it was on
// every way out (exit, every signal that ends the process, stop and continue).
// Ctrl-Z suspends. Waiting with nothing due blocks on input: no periodic wake-up.
#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cell_look.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/ending_signals.h"
#include "platform/frontend.h"
#include "platform/keyboard_buffer.h"
#include "platform/keydecode.h"
#include "platform/mouse_driver.h"
#include "platform/printer.h"
#include "platform/terminal_entry.h"
#include "platform/video_state.h"

namespace pc::terminal {
namespace {

constexpr int kHeldSleepMs = 10;    // an idle with a button held (a drag repeats) waits this long
constexpr int kPollIntervalMs = 4;  // polls read the terminal at most this often
constexpr int kPollPresentMs = 50;  // work that only polls still shows progress
constexpr int kToneGapMs = 50;      // a note this soon after the last is the same tone
constexpr int kDrainQuietMs = 20;   // input left at exit: read until quiet this long

// xterm mouse: press and release (1000), motion with a button down (1002), SGR
// coordinates (1006); bracketed paste (2004).
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";

struct Terminal {
  int out_fd = -1, in_fd = -1;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  termios saved{};  // the modes found at start
  termios raw{};    // the modes the program runs in
  bool utf8 = true;
  bool mouse = false;
  look::Palette palette = look::Palette::kColour16;
  wchar_t glyph[256] = {};
  bool wide_ok[256] = {};  // the glyph is one column wide in this locale

  int rows = 0, cols = 0, top = 0, left = 0;
  bool too_small = false;
  bool notice_shown = false;
  bool quit_wanted = false;   // a Quit key came while too small: quit at the next wait
  bool quitting = false;      // the orderly quit runs: its own waits take keys
  std::string scroll_region;  // csr, when ncurses was given an entry without it
  bool region_set = false;
  uint8_t shown[kScreenCells * 2] = {};  // cells as last presented, pointer applied
  bool shown_valid = false;
  int cursor_mode = -1, cursor_row = -1, cursor_col = -1;

  KeyDecoder decoder;
  std::vector<InputEvent> events;
  int64_t last_poll_ms = 0;
  int64_t last_present_ms = 0;
  bool tone_on = false;
  int64_t tone_end_ms = -1000;
};
Terminal t;

// What signal handlers may touch.
volatile sig_atomic_t active = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t terminating = 0;
volatile sig_atomic_t stop_wanted = 0;  // SIGTSTP came: suspend at the next look at input
int wake_fds[2] = {-1, -1};
char leave_seq[512];
size_t leave_len = 0;
char enter_seq[512];
size_t enter_len = 0;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}

void Wake() {
  const int saved_errno = errno;
  const char b = 1;
  [[maybe_unused]] ssize_t n = write(wake_fds[1], &b, 1);
  errno = saved_errno;
}

void Append(char* buf, size_t* len, size_t cap, const char* s) {
  if (!s || s == reinterpret_cast<const char*>(-1)) return;
  const size_t n = strlen(s);
  if (*len + n >= cap) return;
  memcpy(buf + *len, s, n);
  *len += n;
}

const char* Cap(const char* name) {
  const char* s = tigetstr(name);
  return (s && s != reinterpret_cast<const char*>(-1)) ? s : nullptr;
}

// --- Leaving and re-entering, also from signal handlers (only async-signal-safe calls).

void LeaveAsync() {
  if (!active) return;
  WriteAll(t.out_fd, leave_seq, leave_len);
  tcflush(t.in_fd, TCIFLUSH);
  tcsetattr(t.out_fd, TCSADRAIN, &t.saved);
}

void EnterAsync() {
  if (!active) return;
  tcsetattr(t.out_fd, TCSADRAIN, &t.raw);
  WriteAll(t.out_fd, enter_seq, enter_len);
}

// Modes off, input drained, alternate screen left (ncurses keeps what it needs
// to come back on the next refresh); the terminal's modes are put back by the
// caller.
void Leave() {
  if (t.mouse) WriteAll(t.out_fd, kMouseOff, sizeof(kMouseOff) - 1);
  WriteAll(t.out_fd, kPasteOff, sizeof(kPasteOff) - 1);
  // Reports the terminal sent before it saw the modes go off must not reach the shell.
  char sink[4096];
  for (pollfd p{t.in_fd, POLLIN, 0}; poll(&p, 1, kDrainQuietMs) > 0;) {
    if (read(t.in_fd, sink, sizeof(sink)) <= 0) break;
  }
  tcflush(t.in_fd, TCIFLUSH);
  endwin();
}

// The orderly way out: the terminal as it was found.
void Restore() {
  if (!active) return;
  Leave();
  if (pc::video_host_screen_clear_wanted()) {
    static const char kClear[] = "\x1b[H\x1b[2J";
    WriteAll(t.out_fd, kClear, sizeof(kClear) - 1);
  }
  tcsetattr(t.out_fd, TCSADRAIN, &t.saved);
  active = 0;
}

void OnStop(int);
void Handle(int sig, void (*handler)(int), int flags);

// Ctrl-Z or SIGTSTP: the terminal put back, the process group stopped as the
// terminal's suspend key would stop it; after `fg`, the program's modes, screen
// and cursor as they were.
void Suspend() {
  stop_wanted = 0;
  if (!active) return;
  Leave();
  tcsetattr(t.out_fd, TCSADRAIN, &t.saved);
  active = 0;  // the handlers leave the terminal alone meanwhile
  signal(SIGTSTP, SIG_DFL);
  kill(0, SIGTSTP);  // stops here until continued (an orphaned group goes on at once)
  Handle(SIGTSTP, OnStop, SA_RESTART);
  tcsetattr(t.out_fd, TCSADRAIN, &t.raw);
  active = 1;
  if (t.mouse) WriteAll(t.out_fd, kMouseOn, sizeof(kMouseOn) - 1);
  WriteAll(t.out_fd, kPasteOn, sizeof(kPasteOn) - 1);
  continued = 1;  // repaint all; the next refresh enters the alternate screen again
}

void RestoreAtExit() { Restore(); }

// --- Signals.

void OnResize(int) {
  resized = 1;
  Wake();
}

void OnTerminate(int sig) {
  if (terminating) {  // asked twice: the program is not getting to it; go now
    printer_kill_jobs();
    LeaveAsync();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  terminating = sig;
  Wake();
}

void OnFatal(int sig) {
  printer_kill_jobs();  // no printer command outlives the program
  LeaveAsync();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A stop asked for by a signal is made where the program next looks at input,
// so the terminal is left in order. Asked twice, the program is not getting to
// it: leave as a signal handler may and stop at once.
void OnStop(int) {
  if (!stop_wanted) {
    stop_wanted = 1;
    Wake();
    return;
  }
  stop_wanted = 0;
  const int saved_errno = errno;
  LeaveAsync();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until continued
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  EnterAsync();
  continued = 1;
  Wake();
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  EnterAsync();
  continued = 1;
  Wake();
  errno = saved_errno;
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// Every signal whose default action ends the process leaves the terminal as it
// was found first (SIGKILL and SIGSTOP cannot be caught). A broken pipe or a file
// past its size limit makes the write fail instead, which the program reports.
void InstallSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  for (int sig : kEndSignals) Handle(sig, OnTerminate, SA_RESTART);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnTerminate, SA_RESTART);
  for (int sig : kFaultSignals) Handle(sig, OnFatal, SA_RESETHAND | SA_NODEFER);
  Handle(SIGTSTP, OnStop, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);
}

// A termination signal arrived: end as the program's exit would, then die of it
// so that whoever started us sees the signal.
void CheckTerminate() {
  static bool ending = false;  // the closes below may wait on a device, and look again
  const int sig = terminating;
  if (!sig || ending) return;
  ending = true;
  Restore();
  // A printer command cut off in its job must not take what it has as a job.
  printer_kill_jobs();
  dos_close_all();
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

// --- Output.

// The PC's colours as RGB, for a direct-colour terminal.
constexpr int kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// One colour pair per foreground and background: pair bg * n + fg, n being 16 or
// 8 foregrounds. Pair 0 cannot be set, so black on black has none: it draws as
// a blank on light grey's pair (see PairOf). Eight colours with 64 pairs fit.
void SetUpColours() {
  const char* no_color = getenv("NO_COLOR");
  if ((no_color && *no_color) || !has_colors()) {
    t.palette = look::Palette::kMono;
    return;
  }
  start_color();
  use_default_colors();  // pair 0 is never drawn with: a reset ends at the terminal's own colours
  const bool direct = COLORS > 256 || tigetflag("RGB") > 0;
  int fgs = 0;
  if (COLORS >= 16 && COLOR_PAIRS >= 8 * 16) {
    t.palette = look::Palette::kColour16;
    fgs = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    t.palette = look::Palette::kColour8;
    fgs = 8;
  } else {
    t.palette = look::Palette::kMono;
    return;
  }
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgs; ++fg) {
      if (bg == 0 && fg == 0) continue;
      const int pair = bg * fgs + fg;
      if (direct)
        init_extended_pair(pair, kPcRgb[fg], kPcRgb[bg]);
      else
        init_extended_pair(pair, look::terminal_colour(uint8_t(fg)),
                           look::terminal_colour(uint8_t(bg)));
    }
  }
}

// The colour pair and attributes a style is drawn with; `blank` is set when the
// character must not show (black on black).
short PairOf(const look::Style& s, attr_t* attrs, bool* blank) {
  if (t.palette == look::Palette::kMono) return 0;
  const int fgs = t.palette == look::Palette::kColour16 ? 16 : 8;
  if (s.bg == 0 && s.fg == 0) {
    // Without a pair of its own: light grey on black, the character blank, or
    // dimmed for the bold (dark grey) of eight colours.
    if (s.bold) {
      *attrs = (*attrs & ~A_BOLD) | A_DIM;
    } else {
      *blank = true;
    }
    return 7;
  }
  return short(s.bg * fgs + s.fg);
}

void SetUpGlyphs() {
  for (int b = 0; b < 256; ++b) {
    const char32_t u = (b == 0x00 || b == 0xFF) ? U' ' : kCp437ToUnicode[b];
    t.glyph[b] = wchar_t(u ? u : U' ');
    t.wide_ok[b] = t.utf8 && wcwidth(t.glyph[b]) == 1;
  }
}

// `text`, when given, is what the cell shows instead of its byte's glyph (a
// character beyond code page 437 with its mark).
void DrawCell(int row, int col, uint16_t cell, const wchar_t* text = nullptr) {
  const uint8_t ch = uint8_t(cell & 0xFF);
  const look::Style s = look::style_of(uint8_t(cell >> 8), t.palette);
  attr_t attrs = A_NORMAL;
  if (s.bold) attrs |= A_BOLD;
  if (s.blink) attrs |= A_BLINK;
  if (s.underline) attrs |= A_UNDERLINE;
  if (s.reverse) attrs |= A_REVERSE;
  bool blank = s.blank;
  const short pair = PairOf(s, &attrs, &blank);
  const int y = t.top + row, x = t.left + col;
  if (blank || t.wide_ok[ch] || text) {
    const wchar_t w[2] = {blank ? L' ' : t.glyph[ch], 0};
    cchar_t cc;
    setcchar(&cc, text && !blank ? text : w, attrs, pair, nullptr);
    mvadd_wch(y, x, &cc);
    return;
  }
  const look::Fallback f = look::fallback_of(ch);
  const chtype c = f.acs ? NCURSES_ACS(f.c) : chtype(static_cast<unsigned char>(f.c));
  mvaddch(y, x, c | attrs | COLOR_PAIR(pair));
}

// --- Characters beyond code page 437 (the cells of a UTF-8 text).

CellText shown_text[kScreenCells];  // as last presented
CellText cell_text[kScreenCells];   // as the screen holds them now

bool same_text(const CellText& a, const CellText& b) { return a.ch == b.ch && a.mark == b.mark; }

// Whether cell i is the left half of a wide character that the terminal can
// show whole: its right half follows in the same row, and this locale counts it
// two columns wide.
bool WideHead(const CellText* text, int i) {
  const char32_t c = text[i].ch;
  return c != 0 && c != kWideRight && i % kScreenCols != kScreenCols - 1 &&
         text[i + 1].ch == kWideRight && char_cells(c) == 2;
}

// The characters cell i shows in place of its byte's glyph, or false when the
// byte's glyph (the stand-in) is what to show: no UTF-8 locale, no character,
// a control character, or one whose width this locale counts otherwise.
bool CellChars(int i, wchar_t out[3]) {
  const CellText& x = cell_text[i];
  if (!t.utf8 || x.ch == 0 || x.ch == kWideRight) return false;
  const char32_t c = x.ch;
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  const int cells = char_cells(c);
  if (cells == 2 && !WideHead(cell_text, i)) return false;
  if (cells == 0 || wcwidth(wchar_t(c)) != cells) return false;
  out[0] = wchar_t(c);
  out[1] = x.mark != 0 && wcwidth(wchar_t(x.mark)) == 0 ? wchar_t(x.mark) : 0;
  out[2] = 0;
  return true;
}

// Takes the screen's characters and marks for redrawing each cell whose
// character changed, and both halves of a wide character when either changed
// (`redraw` holds the cells whose byte or attribute changed).
void TakeText(bool* redraw) {
  for (int i = 0; i < kScreenCells; ++i) {
    if (!video_text_at(i, &cell_text[i])) cell_text[i] = {};
    if (!same_text(cell_text[i], shown_text[i])) redraw[i] = true;
  }
  for (int i = 0; i + 1 < kScreenCells; ++i) {
    if ((WideHead(cell_text, i) || WideHead(shown_text, i)) && (redraw[i] || redraw[i + 1]))
      redraw[i] = redraw[i + 1] = true;
  }
}

// Draws cell i when it shows characters; true when it needs no drawing of its
// byte (drawn, or the right half of a wide character drawn with its left).
bool DrawText(int i, const uint8_t* cells) {
  if (i > 0 && cell_text[i].ch == kWideRight && WideHead(cell_text, i - 1)) {
    wchar_t head[3];
    if (CellChars(i - 1, head)) return true;
  }
  wchar_t w[3];
  if (!CellChars(i, w)) return false;
  DrawCell(i / kScreenCols, i % kScreenCols, uint16_t(cells[2 * i] | cells[2 * i + 1] << 8), w);
  return true;
}

void TakeSize() {
  winsize ws{};
  if (ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  t.rows = LINES;
  t.cols = COLS;
  t.too_small = t.rows < kScreenRows || t.cols < kScreenCols;
  t.top = t.too_small ? 0 : (t.rows - kScreenRows) / 2;
  t.left = t.too_small ? 0 : (t.cols - kScreenCols) / 2;
}

void Present(bool force) {
  if (resized) {
    resized = 0;
    TakeSize();
    force = true;
  }
  if (continued) {
    continued = 0;
    force = true;
    // Back from a suspend, ncurses enters the alternate screen at its next
    // refresh. That comes first: the scroll region set below homes the cursor,
    // and set on the shell's screen it would move the place the alternate
    // screen saves, where the shell's prompt comes back at the end.
    if (isendwin()) {
      erase();
      refresh();
    }
    // The cursor may have been shown behind ncurses' back: make its idea true.
    curs_set(1);
  }
  if ((force || !t.region_set) && !t.scroll_region.empty()) {
    // Before the first screen and every whole repaint (after a resize or a
    // suspend), the scroll region, which ncurses does not know of here, is
    // set to the whole terminal: another program's region would confine the
    // line edits that ncurses scrolls with. The repaint starts from home.
    fputs(tiparm(t.scroll_region.c_str(), 0, t.rows - 1), t.out);
    fflush(t.out);
    t.region_set = true;
  }
  if (force) {
    clearok(curscr, TRUE);
    erase();
    t.shown_valid = false;
    t.notice_shown = false;
    t.cursor_mode = -1;
  }
  t.last_present_ms = NowMs();

  if (t.too_small) {
    if (t.notice_shown) return;
    char size[128];
    snprintf(size, sizeof(size), "Quillmate needs a terminal of 80 x 25; this one is %d x %d.",
             t.cols, t.rows);
    const char* lines[] = {size, "Enlarge the terminal to go on.",
                           "Until then keys and clicks do nothing, except",
                           "Ctrl-Z to suspend and Q or Ctrl-C to quit."};
    erase();
    for (int i = 0; i < 4 && i < t.rows; ++i) mvaddnstr(i, 0, lines[i], t.cols);
    curs_set(0);
    t.cursor_mode = 0;
    refresh();
    t.notice_shown = true;
    t.shown_valid = false;
    return;
  }

  bool changed = !t.shown_valid;
  uint8_t cells[kScreenCells * 2];
  memcpy(cells, video_ram, sizeof(cells));
  const mouse::Pointer p = mouse::pointer();
  if (p.shown && p.row >= 0 && p.row < kScreenRows && p.col >= 0 && p.col < kScreenCols) {
    const int i = (p.row * kScreenCols + p.col) * 2;
    const uint16_t c = mouse::apply_pointer(uint16_t(cells[i] | cells[i + 1] << 8), p);
    cells[i] = uint8_t(c);
    cells[i + 1] = uint8_t(c >> 8);
  }
  bool redraw[kScreenCells];
  for (int i = 0; i < kScreenCells; ++i) {
    redraw[i] =
        !t.shown_valid || cells[2 * i] != t.shown[2 * i] || cells[2 * i + 1] != t.shown[2 * i + 1];
  }
  TakeText(redraw);
  for (int i = 0; i < kScreenCells; ++i) {
    if (!redraw[i]) continue;
    if (!DrawText(i, cells))
      DrawCell(i / kScreenCols, i % kScreenCols, uint16_t(cells[2 * i] | cells[2 * i + 1] << 8));
    changed = true;
  }
  memcpy(shown_text, cell_text, sizeof(cell_text));
  memcpy(t.shown, cells, sizeof(cells));
  t.shown_valid = true;

  const video::State& v = video::state;
  const bool on_screen = v.cursor_row < kScreenRows && v.cursor_col < kScreenCols;
  const int mode =
      (video::cursor_visible() && on_screen) ? (v.cursor_end >= v.cursor_start + 4 ? 2 : 1) : 0;
  if (mode != t.cursor_mode) {
    curs_set(mode);
    leaveok(stdscr, mode == 0 ? TRUE : FALSE);
    t.cursor_mode = mode;
    changed = true;
  }
  if (mode != 0 && (v.cursor_row != t.cursor_row || v.cursor_col != t.cursor_col)) {
    t.cursor_row = v.cursor_row;
    t.cursor_col = v.cursor_col;
    changed = true;
  }
  if (!changed) return;
  if (mode != 0) move(t.top + t.cursor_row, t.left + t.cursor_col);
  refresh();
}

// --- Input.

constexpr uint16_t kKeyCtrlZ = 0x2C1A;  // no command and no name character: suspends

void Dispatch() {
  for (const InputEvent& e : t.events) {
    if (e.kind == InputEvent::kKey && e.key == kKeyCtrlZ) {
      stop_wanted = 1;
      continue;
    }
    // Nothing may act that the user cannot see: only a Quit key counts, and a
    // button's release (which ends no action but a hold).
    if (t.too_small && !t.quitting && e.kind != InputEvent::kMouseRelease) {
      if (e.kind == InputEvent::kKey && keyboard::quits_while_unseen(e.key)) t.quit_wanted = true;
      continue;
    }
    const int row = e.row - t.top, col = e.col - t.left;
    switch (e.kind) {
      case InputEvent::kKey:
        keyboard::push(e.key);
        break;
      case InputEvent::kPaste:
        keyboard::push_pasted(uint8_t(e.key));
        break;
      case InputEvent::kChar:
        keyboard::push_char(e.ch);
        break;
      case InputEvent::kMousePress:
        mouse::host_press(e.button, row, col);
        break;
      case InputEvent::kMouseRelease:
        mouse::host_release(e.button ? e.button : 7, row, col);
        break;
      case InputEvent::kMouseMove:
        mouse::host_move(row, col);
        break;
    }
  }
  t.events.clear();
  if (stop_wanted) Suspend();
}

// Waits up to `timeout_ms` for input (or a signal, or `device` ready for
// `events`) and decodes what came; true when keys or mouse events came.
bool WaitInput(int timeout_ms, int device = -1, short events = 0) {
  const int pending = t.decoder.timeout_ms(NowMs());
  if (pending >= 0 && (timeout_ms < 0 || pending < timeout_ms)) timeout_ms = pending;
  pollfd fds[3] = {{t.in_fd, POLLIN, 0}, {wake_fds[0], POLLIN, 0}, {device, events, 0}};
  const int r = poll(fds, device >= 0 ? 3 : 2, timeout_ms);
  if (r > 0 && (fds[1].revents & POLLIN)) {
    char sink[64];
    while (read(wake_fds[0], sink, sizeof(sink)) > 0) {
    }
  }
  if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(t.in_fd, buf, sizeof(buf));
      if (n > 0) {
        t.decoder.feed(std::string_view(buf, size_t(n)), NowMs(), t.events);
        if (size_t(n) < sizeof(buf)) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (n < 0 && errno != EAGAIN)) {
        // The terminal has gone (hung up): nobody is left to answer.
        terminating = terminating ? terminating : SIGHUP;
      }
      break;
    }
  }
  t.decoder.tick(NowMs(), t.events);
  const bool came = !t.events.empty();
  Dispatch();
  return came;
}

// --- The hooks.

void Exit(uint8_t code);

// The program waits for input: a safe point for a quit asked for unseen.
void CheckQuit() {
  if (!t.quit_wanted || t.quitting) return;
  t.quit_wanted = false;
  t.quitting = true;
  if (!frontend::orderly_quit()) Exit(0);
}

// Nothing is due: block until input or a signal. A held button is a drag whose
// loop repeats on its own, so then the wait is short.
void Idle() {
  CheckTerminate();
  CheckQuit();
  Present(false);
  WaitInput(mouse::buttons_held() ? kHeldSleepMs : -1);
  CheckTerminate();
}

void WaitForKey() {
  CheckTerminate();
  CheckQuit();
  Present(false);
  WaitInput(-1);
  CheckTerminate();
}

void Poll() {
  CheckTerminate();
  const int64_t now = NowMs();
  if (now - t.last_poll_ms < kPollIntervalMs) return;
  t.last_poll_ms = now;
  if (now - t.last_present_ms >= kPollPresentMs) Present(false);
  WaitInput(0);
}

// A printer keeps the program waiting: the screen shows what the program
// drew (the job's status box), keys and signals are taken as at an idle.
bool WaitDevice(int fd, short events, int timeout_ms) {
  CheckTerminate();
  Present(false);
  const bool came = WaitInput(timeout_ms, fd, events);
  CheckTerminate();
  return came;
}

void Pause(uint16_t hundredths) {
  CheckTerminate();
  Present(false);
  const int64_t end = NowMs() + int64_t(hundredths) * 10;
  for (int64_t now = NowMs(); now < end; now = NowMs()) {
    WaitInput(int(end - now));
    CheckTerminate();
  }
}

void Speaker(bool on, uint16_t) {
  const int64_t now = NowMs();
  if (on) {
    // One bell per tone: the notes of a tone follow each other at once.
    if (!t.tone_on && now - t.tone_end_ms >= kToneGapMs) beep();
    t.tone_on = true;
  } else if (t.tone_on) {
    t.tone_on = false;
    t.tone_end_ms = now;
  }
}

void Exit(uint8_t code) {
  Restore();
  exit(code);
}

bool Fail(const std::string& why) {
  fprintf(stderr, "quillmate: %s\n", why.c_str());
  return false;
}

// Until it has once been left and come back to, ncurses writes its output at
// every cursor move, some thirty writes a screen. It is taken through that
// round here with its output and mode changes going to /dev/null, so a screen
// goes out in one write, as after a suspend; what it had queued goes to the
// terminal first, and the next refresh clears and draws the whole screen.
void PassInitialState() {
  refresh();
  const int tty = fcntl(t.out_fd, F_DUPFD_CLOEXEC, 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (tty >= 0 && null >= 0 && dup3(null, t.out_fd, O_CLOEXEC) == t.out_fd) {
    endwin();
    refresh();
    dup3(tty, t.out_fd, O_CLOEXEC);
    clearok(curscr, TRUE);
  }
  if (null >= 0) close(null);
  if (tty >= 0) close(tty);
}

bool MouseReporting(const char* term) {
  if (Cap("kmous")) return true;
  for (const char* prefix : {"xterm", "screen", "tmux", "rxvt", "alacritty", "foot", "kitty",
                             "wezterm", "vte", "gnome", "konsole", "st-", "putty", "mintty"})
    if (strncmp(term, prefix, strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

bool install(const std::string& start_dir) {
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  t.utf8 = codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
  const char* term = getenv("TERM");
  if (!term || !*term || strcmp(term, "dumb") == 0)
    return Fail("needs a terminal that can show a full screen (TERM is not set or is dumb)");

  t.out_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.out_fd < 0) return Fail(std::string("no terminal to run on: /dev/tty: ") + strerror(errno));
  t.in_fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (t.in_fd < 0 || tcgetattr(t.out_fd, &t.saved) != 0)
    return Fail(std::string("cannot use the terminal: ") + strerror(errno));
  if (pipe2(wake_fds, O_CLOEXEC | O_NONBLOCK) != 0)
    return Fail(std::string("cannot set up signals: ") + strerror(errno));

  // Our handlers first: ncurses then leaves SIGWINCH, SIGTSTP and SIGINT to us.
  InstallSignals();
  t.out = fdopen(t.out_fd, "w");
  t.in = fdopen(fcntl(t.out_fd, F_DUPFD_CLOEXEC, 0), "r");
  if (!t.out || !t.in) return Fail("cannot open the terminal's streams");
  {
    const terminal_entry::WithoutScrollRegion entry(term);
    t.screen = newterm(term, t.out, t.in);
    t.scroll_region = entry.scroll_region_cap();
  }
  if (!t.screen) {
    tcsetattr(t.out_fd, TCSADRAIN, &t.saved);
    return Fail(std::string("unknown terminal type \"") + term + "\"");
  }
  set_term(t.screen);
  raw();
  noecho();
  nonl();
  typeahead(-1);
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  idlok(stdscr, TRUE);  // a scrolled text moves by the terminal's own scrolling

  // Raw input: Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-V are keys for the program; Ctrl-Z
  // is read as a key too and suspends (Dispatch), so the terminal is left in order.
  tcgetattr(t.out_fd, &t.raw);
  t.raw.c_iflag &= tcflag_t(~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK));
  t.raw.c_lflag &= tcflag_t(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  t.raw.c_cflag |= CS8;
  t.raw.c_cc[VMIN] = 1;
  t.raw.c_cc[VTIME] = 0;
  tcsetattr(t.out_fd, TCSADRAIN, &t.raw);
  def_prog_mode();

  SetUpColours();
  SetUpGlyphs();
  video::state.mono = t.palette == look::Palette::kMono;
  t.mouse = MouseReporting(term);
  mouse::set_present(t.mouse, 3);
  t.decoder = KeyDecoder(t.utf8);

  // What a signal handler writes to leave and to come back.
  if (t.mouse) Append(leave_seq, &leave_len, sizeof(leave_seq), kMouseOff);
  Append(leave_seq, &leave_len, sizeof(leave_seq), kPasteOff);
  Append(leave_seq, &leave_len, sizeof(leave_seq), Cap("sgr0"));
  Append(leave_seq, &leave_len, sizeof(leave_seq), Cap("cnorm"));
  Append(leave_seq, &leave_len, sizeof(leave_seq), Cap("rmcup"));
  Append(enter_seq, &enter_len, sizeof(enter_seq), Cap("smcup"));
  if (t.mouse) Append(enter_seq, &enter_len, sizeof(enter_seq), kMouseOn);
  Append(enter_seq, &enter_len, sizeof(enter_seq), kPasteOn);

  PassInitialState();
  active = 1;
  atexit(RestoreAtExit);
  fflush(t.out);
  if (t.mouse) WriteAll(t.out_fd, kMouseOn, sizeof(kMouseOn) - 1);
  WriteAll(t.out_fd, kPasteOn, sizeof(kPasteOn) - 1);
  TakeSize();
  // Work that only polls shows progress from here on: a start that is done
  // sooner shows its first screen whole, in one present, when it waits for a key.
  t.last_present_ms = NowMs();

  frontend::install({Idle, WaitForKey, Poll, Pause, frontend::host_local_time, Speaker, Exit});
  frontend::install_device_wait(WaitDevice);

  std::string cwd = start_dir.empty() ? "/" : start_dir;
  if (char* here = start_dir.empty() ? getcwd(nullptr, 0) : nullptr) {
    cwd = here;
    free(here);
  }
  dos_configure("/", parse_drive_setting(getenv("QUILDRIVES")), cwd);
  return true;
}

}  // namespace pc::terminal
