// korvelan: the news manager's full-screen program, and its batch export.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/batch_export.h"
#include "app/command_line.h"
#include "app/help_setup.h"
#include "app/korvelan.h"
#include "app/program_dir.h"
#include "db/tfexit.h"
#include "screen/platform/terminal_backend.h"

#ifndef KV_VERSION
#define KV_VERSION ""
#endif

int main(int argc, char** argv) {
  // A write past the file-size limit fails with the layer's error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine cl = PARSECOMMANDLINE(argc - 1, argv + 1);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "korvelan: %s\n%s", cl.error.c_str(), KORVELANUSAGE());
    return kExitUsage;
  }
  // Where the installed files are is found before changing directory, since
  // the program may have been started by a relative name.
  const std::string dataDir = INSTALLEDDATADIR(PROGRAMDIR(argc > 0 ? argv[0] : nullptr));
  if (cl.help) {
    std::fputs(KORVELANHELP(dataDir.empty() ? "(not known)" : dataDir).c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("korvelan %s\n", KV_VERSION);
    return 0;
  }
  SETHELPDATADIR(dataDir);

  // The data directory becomes the current one: every data file, the error
  // log and relative conference paths are then taken from it.
  std::string dir = cl.dataDir;
  if (dir.empty()) {
    const char* env = std::getenv("KORVELAN_DIR");
    if (env) dir = env;
  }
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr,
                 "korvelan: cannot use data directory %s: %s; name the board's data directory with "
                 "-d DIR or KORVELAN_DIR\n",
                 dir.c_str(), std::strerror(errno));
    return kExitNoDir;
  }

  if (!cl.exports.empty()) return BATCHEXPORT(cl.exports);

  scr::TerminalOptions options;
  options.mono = cl.switches.mono;
  options.mouse = !cl.noMouse;
  auto terminal = scr::TerminalBackend::openOrExit(options);
  return RUNKORVELAN(*terminal, cl.switches);
}
