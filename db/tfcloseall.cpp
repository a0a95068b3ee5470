// TFCLOSEALL: close every open table, memo file and index.
//
// Used on the way out of a fatal error. Outside a session the headers and
// cached index nodes of what was stored reach the files; a session that is
// still open did not finish, so its changes are rolled back and the closes
// store nothing. Failures are ignored here, and TfErr keeps the reason of
// the failure that led here.
#include "db/tfsession.h"
#include "db/tfslot.h"

void TFCLOSEALL() {
  int16_t saved = TfErr;
  TFSROLLBACK();
  // Tables first: each closes its own memo file.
  for (int16_t h = 1; h < TF_SLOTS; ++h)
    if (TfFile[h].kind() == TF_TABLE) TFDCLOSE(h);
  for (int16_t h = 1; h < TF_SLOTS; ++h) {
    if (TfFile[h].kind() == TF_MEMO) TFMCLOSE(h);
    else if (TfFile[h].kind() == TF_INDEX) TFICLOSE(h);
  }
  TfErr = saved;
}
