/*
 * Builds an index anew in four steps, create, open, add the keys gathered in the report and close,
 * and gives up at the first step that fails.
 */
#include "kvcheck/repair.h"

#include "db/tfile.h"

namespace kvc {

namespace {

// Reads TfErr as it stands, so no other database call may come between the failing step and this
// one.
bool failed(const std::string& step, std::string* error) {
  if (error) *error = step + " failed, TFile Error " + std::to_string(TfErr);
  return false;
}

}  // namespace

bool REBUILDINDEX(const TableReport& r, std::string* error) {
  const ExpectedTable& expected = *r.expected;
  if (TFICREATE(expected.base, expected.keyLen, 'C', 0, expected.keyExpr) == -1)
    return failed("creating the index", error);
  const int16_t ndx = TFIOPEN(expected.base);
  if (ndx == -1) return failed("opening the new index", error);
  for (const LiveKey& k : r.liveKeys) {
    if (TFIPUTKEY(ndx, k.key.c_str(), k.recno) == -1) {
      const std::string step = "adding the key of record " + std::to_string(k.recno);
      // TFICLOSE may set TfErr itself; the code of the failed insert is put back for the message.
      const int16_t err = TfErr;
      TFICLOSE(ndx);
      TfErr = err;
      return failed(step, error);
    }
  }
  if (TFICLOSE(ndx) == -1) return failed("closing the new index", error);
  return true;
}

}  // namespace kvc
