// KVINTAKE: adds every news text file (*.nws) of the current directory to
// the news table. No arguments; exit code 0, 1 after a fatal database
// error, 2 when some files had to be skipped.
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
  std::set_new_handler(outOfMemory);
  return KVINTAKE();
}
