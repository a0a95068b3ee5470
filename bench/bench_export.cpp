// Export of one conference of 10,000 items (ANSI), once in each layout:
// Simple, Printer paper and Header, from a news table of 100,000 items in
// ten conferences. Prints the time per export, the
// bytes and system calls of the bulletin files, the read/write system calls
// of the whole process, and beside them the time to write the same bytes
// in one go.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "export/layouts/bulletin_file.h"
#include "export/run/export_news.h"
#include "news/memo_text.h"
#include "news/news_table.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/conf_table.h"
#include "settings/options.h"

#include "bench/sample_board.h"

namespace {

constexpr int kConferences = 10;
constexpr int kPerConference = 10000;
// Conferences 4, 5 and 6 have Formats 1, 2 and 3.
constexpr int kExportedConfs[] = {4, 5, 6};
constexpr const char* kLayoutNames[] = {"simple", "paper", "header"};

void fatal(const char* message) {
  std::fprintf(stderr, "database failure: %s (%d)\n", message, TfErr);
  std::exit(1);
}

// Read and write system calls of this process so far.
void processIo(long long& reads, long long& writes) {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value;
  reads = writes = -1;
  while (io >> name >> value) {
    if (name == "syscr:") reads = value;
    if (name == "syscw:") writes = value;
  }
}

std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void buildBoard() {
  DEFAULTOPTIONS();
  std::strcpy(BoardOptions.Bbs_Name, "Bench BBS");
  std::strcpy(BoardOptions.Sysop_Name, "Bench SysOp");
  ::mkdir("out", 0777);
  storeBenchConferences(1, kConferences, true);
  storeBenchItems(1, kConferences, kPerConference, fatal);
}

// One export of a conference, with its figures printed; false on a failed
// comparison write.
bool exportOnce(scr::HeadlessBackend& backend, int run, int layout) {
  const int conf = kExportedConfs[layout];
  backend.addKey(scr::key::F10);
  const BulletinIo before = BULLETINIO();
  long long r0, w0, r1, w1;
  processIo(r0, w0);
  auto start = std::chrono::steady_clock::now();
  EXPORTNEWS(static_cast<int16_t>(conf));
  const double took = seconds(std::chrono::steady_clock::now() - start);
  processIo(r1, w1);
  const uint64_t bytes = BULLETINIO().bytes - before.bytes;
  const uint64_t calls = BULLETINIO().syscalls - before.syscalls;

  // The same bytes, written in one go per file.
  const std::string colour = slurp(("out/ANSI" + std::to_string(conf)).c_str()),
                    plain = slurp(("out/ASCII" + std::to_string(conf)).c_str());
  auto oneGo = std::chrono::steady_clock::now();
  for (const std::string* content : {&colour, &plain}) {
    int fd = ::open("out/onego", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::write(fd, content->data(), content->size()) < 0) return false;
    ::close(fd);
  }
  const double oneGoTook = seconds(std::chrono::steady_clock::now() - oneGo);

  std::printf(
      "export %d %-6s: %.3f s (%.1f us/item), %llu bytes in bulletin files, %llu bulletin "
      "syscalls (%.2f per item), process syscalls read %lld write %lld; "
      "same bytes in one go: %.4f s\n",
      run + 1, kLayoutNames[layout], took, took * 1e6 / kPerConference,
      static_cast<unsigned long long>(bytes),
      static_cast<unsigned long long>(calls), static_cast<double>(calls) / kPerConference,
      r1 - r0, w1 - w0, oneGoTook);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  char dirTemplate[] = "/tmp/kvbench.XXXXXX";
  if (!::mkdtemp(dirTemplate) || ::chdir(dirTemplate) != 0) return 1;

  auto t0 = std::chrono::steady_clock::now();
  buildBoard();
  std::printf("news table of %d items in %d conferences built in %.2f s\n",
              kConferences * kPerConference, kConferences,
              seconds(std::chrono::steady_clock::now() - t0));

  scr::HeadlessBackend backend(25);
  scr::start(backend);
  for (int run = 0; run < runs; ++run)
    for (int layout = 0; layout < 3; ++layout)
      if (!exportOnce(backend, run, layout)) return 1;
  scr::end();
  std::string cleanup = std::string("rm -rf ") + dirTemplate;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
