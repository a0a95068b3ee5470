// Any bytes as a news text file: the import stores one item, whose record,
// memo text and key read back within their field widths and limits, or
// refuses a file without its date line and stores nothing.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "kvintake/procfile.h"
#include "news/news_table.h"

namespace {

[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "fatal: %s TFile Error %d\n", message, TfErr);
  std::abort();
}

void enterScratchDir() {
  static bool done = false;
  if (done) return;
  char tmpl[] = "/tmp/kvfuzz.XXXXXX";
  if (::mkdtemp(tmpl) == nullptr || ::chdir(tmpl) != 0) std::abort();
  done = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enterScratchDir();
  std::FILE* f = std::fopen("7-5.nws", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  const IntakeOptions options;
  IntakeRun run(options);
  NewsTable& news = run.news;
  if (CREATENEWSTEXT(news, fatal) != 0) std::abort();
  FindEntry entry;
  entry.name = "7-5.nws";
  entry.attrib = FA_ARCH;
  PROCFILE(run, entry);
  if (run.skipped != 0) {
    if (TFDRECCOUNT(news.dbf) != 0) std::abort();
    if (CLOSENEWSTEXT(news) != 0) std::abort();
    return 0;
  }

  NewsRecT rec;
  if (TFDREAD(news.dbf, 1, &rec) != 0) std::abort();
  if (std::strlen(rec.Title) != 50 || std::strlen(rec.Time) != 11 || std::strlen(rec.FmtDate) != 20)
    std::abort();
  if (rec.Memo != 0) {
    std::vector<char> text(30001);
    if (TFDMEMOREAD(news.dbf, rec.Memo, text.data()) != 0) std::abort();
  }
  char key[9];
  if (TFIFIRST(news.ndx, key) != 1 || std::strcmp(key, "   7   5") != 0) std::abort();
  if (CLOSENEWSTEXT(news) != 0) std::abort();
  return 0;
}
