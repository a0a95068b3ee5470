/*
 * Ends the program with a message when a failure code turns up. checked() and the out-of-memory
 * handler both lead to fatalExit(), which draws a window on a started screen, or prints to stderr
 * when there is none or when it is entered a second time.
 */
#include "screen/core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/look.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"

namespace scr {
namespace {

bool inFatal = false;
char* reserve = nullptr;

void outOfMemory() {
  if (reserve) {
    delete[] reserve;
    reserve = nullptr;
    // With no handler left, a further failed allocation throws instead of coming back here.
    std::set_new_handler(nullptr);
    fatalExit(kNoMemory);
  }
  std::fputs("Memory allocation error\n", stderr);
  std::_Exit(1);
}

}  // namespace

void fatalExit(int code) {
  const char* message = errorMessage(code);
  if (!started() || inFatal) {
    // No screen to show it on (or failing inside the exit itself).
    end();
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
  }
  inFatal = true;
  clearScreen(0x07);
  WindowLayout layout;
  layout.rect = {1, 10, 4, 70};
  layout.box = look::errorBox;
  layout.border = look::errorBorder;
  layout.attr = look::errorWindow;
  openWindow(layout);
  writeAt(0, 1, message, look::errorText);
  writeAt(1, 1, "Depress any key to terminate program", look::errorText);
  // A raw read, so the help key also counts as the key and no help hook runs.
  getRawKey();
  closeWindow();
  end();
  std::exit(1);
}

int checked(int code) {
  if (isFailure(code)) fatalExit(code);
  return code;
}

void installOutOfMemoryExit() {
  if (reserve) return;
  reserve = new (std::nothrow) char[64 * 1024];
  std::set_new_handler(outOfMemory);
}

}  // namespace scr
