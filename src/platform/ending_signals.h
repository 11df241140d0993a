// The signals whose default action ends the process and that a handler can
// catch (SIGKILL and SIGSTOP cannot be): every front end ends in order on each.
#pragma once
#include <signal.h>

namespace pc {

// Asked to end: the terminal front end ends at its next look at input.
inline constexpr int kEndSignals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                                      SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// Faults: the program cannot go on, and ends at once.
inline constexpr int kFaultSignals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,
                                        SIGILL,  SIGSYS,  SIGTRAP, SIGXCPU};
// And the real-time signals, SIGRTMIN to SIGRTMAX, which are not constants.

}  // namespace pc
