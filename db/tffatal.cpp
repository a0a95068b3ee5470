#include "db/tffatal.h"

#include <cstdio>
#include <cstdlib>

#include "db/tferrlog.h"
#include "db/tfile.h"

namespace {
TfFatalRoutine installed = nullptr;
}  // namespace

void TFSETFATAL(TfFatalRoutine routine) { installed = routine; }

void TFFATAL(const char* message) {
  const int16_t err = TfErr;
  if (installed) installed(message);
  TfErr = err;
  TFCLOSEALL();
  char line[256];
  TFERRLINE(line, sizeof line, message, err);
  std::fprintf(stderr, "%s\n", line);
  TFLOGERROR(message, err);
  std::exit(1);
}
