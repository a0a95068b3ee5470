// Beginning and ending Korvelan's sessions, with the operator's messages.
#include "settings/data_session.h"

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "screen/core/fatal.h"
#include "screen/widgets/errorbox.h"

bool TRYSTORE() {
  if (TFSBEGIN(".") == 0) return true;
  if (TfErr == TFE_SESSION_BUSY) return false;
  TFFATALIN(nullptr, "Cannot start storing");
}

bool BEGINSTORE() {
  if (TRYSTORE()) return true;
  scr::checked(scr::showError(MSG_FILES_IN_USE));
  return false;
}

void ENDSTORE() {
  if (TFSCOMMIT() != 0) TFFATALIN(nullptr, "Error storing changes");
}
