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
  if (TFSBEGIN(".") == 0) return true;
  // Both leave the operator where they were, with what they typed: the
  // store can be tried again once the other program is done or the
  // directory is writable.
  if (TfErr == TFE_SESSION_BUSY) {
    scr::checked(scr::showError(MSG_FILES_IN_USE));
    return false;
  }
  if (TfErr == TFE_SESSION_LOCKFILE) {
    scr::checked(scr::showError(MSG_DIR_NOT_WRITABLE));
    return false;
  }
  TFFATALIN(nullptr, "Cannot start storing");
}

void ENDSTORE(const std::function<void()>& whileLocked) {
  if (TFSCOMMIT(whileLocked) != 0) TFFATALIN(nullptr, "Error storing changes");
}
