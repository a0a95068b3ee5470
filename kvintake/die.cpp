// KVINTAKE's fatal database error routine.
#include "kvintake/die.h"

#include <cstdio>
#include <cstdlib>

#include "db/tferrlog.h"
#include "db/tfile.h"

void DIE(const char* message) {
  const int16_t err = TfErr;
  // Standard output takes the plain line end; the log keeps CR LF.
  std::printf("%s TFile Error %d\n", message, static_cast<int>(err));
  std::fflush(stdout);
  TFLOGERROR(message, err);
  TFCLOSEALL();
  std::exit(1);
}
