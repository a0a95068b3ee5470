// korvelan: the news manager's full-screen program.
#include <csignal>

#include "app/korvelan.h"
#include "screen/terminal_backend.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails with the layer's error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  DisplaySwitches switches = PARSESWITCHES(argc - 1, argv + 1);
  scr::TerminalOptions options;
  options.mono = switches.mono;
  auto terminal = scr::TerminalBackend::openOrExit(options);
  return RUNKORVELAN(*terminal, switches);
}
