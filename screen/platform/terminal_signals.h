// Job control for the terminal backend: SIGTSTP gives the terminal back and
// stops the program, SIGCONT has the input loop take it again and repaint.
//
// The stop handler gives the terminal back itself, with the backend's
// async-signal-safe routine (write() of precomputed bytes and tcsetattr),
// then stops by the signal's own default action, raised again and unblocked
// inside the handler; that is the form job-control shells expect (the job
// shows as stopped by SIGTSTP, and a process group no shell can continue is
// not stopped at all). Everything after the continue, raw mode, the
// alternate screen and the repaint, is done by the input loop: the handlers
// only set a flag and wake it through its self-pipe.
#pragma once

#include <signal.h>

namespace scr {

// Installs the SIGTSTP and SIGCONT handlers, once. giveBack returns the
// terminal to its own mode when the program holds it; wake writes a byte to
// the input loop's self-pipe. Both must be async-signal-safe.
void installStopHandlers(void (*giveBack)(), void (*wake)());

// True once after each continue: the caller takes the terminal again (raw
// mode, and the alternate screen when the stop gave it back) and repaints.
bool takeContinued();

// Holds SIGTSTP back while a frame goes out, so that a stop never cuts a
// frame and leaves its rest to be written after the terminal was given back.
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace scr
