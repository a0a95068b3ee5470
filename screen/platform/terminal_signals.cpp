#include "screen/platform/terminal_signals.h"

#include <cerrno>

namespace scr {
namespace {

volatile sig_atomic_t gContinued = 0;
void (*gGiveBack)() = nullptr;
void (*gWake)() = nullptr;

void onStop(int) {
  const int saved = errno;
  if (gGiveBack) gGiveBack();
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // Blocked while its handler runs: pending until the unblock, which stops
  // the program there; it goes on from there after SIGCONT.
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  gContinued = 1;
  if (gWake) gWake();
  errno = saved;
}

// Also after a SIGSTOP, which no handler sees: whatever ran on the terminal
// meanwhile may have changed its mode and what it shows.
void onContinue(int) {
  const int saved = errno;
  gContinued = 1;
  if (gWake) gWake();
  errno = saved;
}

}  // namespace

void installStopHandlers(void (*giveBack)(), void (*wake)()) {
  static bool installed = false;
  gGiveBack = giveBack;
  gWake = wake;
  if (installed) return;
  installed = true;
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  struct sigaction cont {};
  cont.sa_handler = onContinue;
  sigemptyset(&cont.sa_mask);
  sigaction(SIGCONT, &cont, nullptr);
}

bool takeContinued() {
  if (!gContinued) return false;
  gContinued = 0;
  return true;
}

StopHold::StopHold() {
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_BLOCK, &tstp, &saved_);
}

StopHold::~StopHold() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace scr
