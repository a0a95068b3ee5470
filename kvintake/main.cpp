// KVINTAKE: adds every news text file (*.nws) of the current directory to
// the news table. No arguments; exit code 0, 1 after a fatal database
// error, 2 when some files had to be skipped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "db/tfile.h"
#include "kvintake/intake.h"

namespace {

[[noreturn]] void outOfMemory() {
  std::fputs("Memory allocation error\n", stderr);
  TFCLOSEALL();
  std::exit(1);
}

}  // namespace

int main() {
  // A write past the file-size limit fails with the layer's error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler(outOfMemory);
  return KVINTAKE();
}
