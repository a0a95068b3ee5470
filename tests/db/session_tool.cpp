// Helper of the session crash tests: one session over the news table of the
// current directory, with a page cache too small for what it changes, so
// that its held pages are spilled and its index pages evicted on the way.
//   session_tool BLOCKS commit   adds items, removes one, rewrites one, commits
//   session_tool BLOCKS two      the same, with a second handle of each file
//                                reading between the changes, then committed
//   session_tool BLOCKS rollback the same changes, then rolled back
//   session_tool BLOCKS create   a table created beside them, then rolled back
// Exit 0 when the session ended as asked, 1 when a step or the commit failed.
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/tfile.h"
#include "db/tfpager.h"
#include "db/tfsession.h"
#include "db_test_util.h"

namespace {

// A second handle of a file reads while the first changes it in the
// session: the pages both reach are the cache's, whatever it evicted. (Its
// header, read at its open, still names the table and tree as they were.)
bool readBack(int16_t dbf2, int16_t ndx2) {
  char got[99] = {};
  char key[16];
  int32_t r = TFIFIRST(ndx2, key);
  while (r > 0) r = TFINEXT(ndx2, key);
  return r == 0 && TFDREAD(dbf2, 5, got) == 0 && std::memcmp(got + 31, "Title 5", 7) == 0;
}

bool change(bool twoHandles) {
  const int16_t dbf = TFDOPEN("NEWSTEXT");
  const int16_t ndx = TFIOPEN("NEWSTEXT");
  const int16_t dbf2 = twoHandles ? TFDOPEN("NEWSTEXT") : 0;
  const int16_t ndx2 = twoHandles ? TFIOPEN("NEWSTEXT") : 0;
  if (dbf <= 0 || ndx <= 0 || dbf2 < 0 || ndx2 < 0) return false;
  for (int i = 1; i <= 160; ++i) {
    const int32_t r =
        dbtest::addNewsItem(dbf, ndx, 2 + i % 3, i, "text of item " + std::to_string(i));
    if (r <= 0) return false;
    if (twoHandles && i % 40 == 0 && !readBack(dbf2, ndx2)) return false;
  }
  char rec[99] = {};
  if (TFIDELKEY(ndx, "   1   3", 3) != 0 || TFDDELREC(dbf, 3) != 0 || TFDREAD(dbf, 5, rec) != 0)
    return false;
  std::memcpy(rec + 31, "Changed", 8);
  if (TFDWRITE(dbf, 5, rec, TF_LIVE) != 0) return false;
  if (twoHandles && (TFDCLOSE(dbf2) != 0 || TFICLOSE(ndx2) != 0)) return false;
  return TFDCLOSE(dbf) == 0 && TFICLOSE(ndx) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  TfIndexCacheBlocks = std::atoi(argv[1]);
  const std::string mode = argv[2];
  if (TFSBEGIN(".") != 0) return 1;
  if (mode == "create") {
    auto fields = dbtest::newsFields();
    if (TFDCREATE("EXTRA", static_cast<int16_t>(fields.size()), fields.data()) != 0) return 1;
  }
  if (!change(mode == "two")) {
    TFSROLLBACK();
    return 1;
  }
  if (mode == "rollback" || mode == "create") {
    TFSROLLBACK();
    return 0;
  }
  return TFSCOMMIT() == 0 ? 0 : 1;
}
