// The batch front end: hooks that never block on a user.
#include "platform/batch.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "platform/dos_host.h"
#include "platform/ending_signals.h"
#include "platform/frontend.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/printer.h"
#include "platform/video_state.h"

namespace pc::batch {
namespace {

constexpr uint16_t kKeyEsc = 0x011B;

// Nobody is there to answer: a wait for a key is answered with Esc at once.
void Answer() {
  if (keyboard::pending() == 0) keyboard::push(kKeyEsc);
}
void Poll() {}
// A pause sleeps: waits that end on the clock would otherwise spin on it.
void Pause(uint16_t hundredths) {
  timespec ts{hundredths / 100, long(hundredths % 100) * 10'000'000L};
  nanosleep(&ts, nullptr);
}
void Speaker(bool, uint16_t) {}
void WriteAll(int fd, const std::string& text) {
  for (size_t off = 0; off < text.size();) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += size_t(n);
  }
}

void Exit(uint8_t code) {
  dos_close_all();
  exit(code);
}

// Ended by a signal: a printer command must not get an end of input and print
// the part it has; then the signal ends the program as it would have.
void OnSignal(int sig) {
  printer_kill_jobs();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Every signal that ends the program on the screen ends it so here, and so do a
// broken pipe and a file past its size limit (standard output, the output file),
// which would end it as well.
void InstallSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndSignals) sigaction(sig, &sa, nullptr);
  for (int sig : kFaultSignals) sigaction(sig, &sa, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &sa, nullptr);
  for (int sig : {SIGPIPE, SIGXFSZ}) sigaction(sig, &sa, nullptr);
}

}  // namespace

void install(const std::string& start_dir) {
  // The settings file of a monochrome display is the one NO_COLOR users have.
  const char* no_color = getenv("NO_COLOR");
  video::state = video::State{};
  video::state.mono = no_color != nullptr && *no_color != '\0';
  mouse::set_present(false, 0);
  printer_pass_errors(true);
  InstallSignals();
  frontend::install({Answer, Answer, Poll, Pause, frontend::host_local_time, Speaker, Exit});
  std::string start = start_dir;
  if (start.empty()) {
    char* here = getcwd(nullptr, 0);
    start = here ? here : "/";
    free(here);
  }
  dos_configure("/", parse_drive_setting(getenv("QUILDRIVES")), start);
}

void report(const std::string& line) { WriteAll(2, "quillmate: " + line + "\n"); }

void write_output(const std::string& text) { WriteAll(1, text); }

}  // namespace pc::batch
