// kvcheck: checks the news and conference files of a data directory and
// prints what it finds; --repair rebuilds the damaged indexes.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "kvcheck/check.h"
#include "kvcheck/repair.h"

namespace {

constexpr int kSound = 0;
constexpr int kDamaged = 1;
constexpr int kUsage = 64;    // EX_USAGE
constexpr int kNoInput = 66;  // EX_NOINPUT: the data directory cannot be used

const char kUsageText[] =
    "Usage: kvcheck [-d DIR] [--repair]\n"
    "Checks the news and conference files of a Korvelan data directory: table\n"
    "lengths, memo texts, and that every index holds one key for each record.\n"
    "\n"
    "  -d DIR     the data directory (default: $KORVELAN_DIR, else the current one)\n"
    "  --repair   rebuild each damaged index from its table\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 sound, 1 damaged, 64 wrong usage, 66 no such data directory.\n";

struct Options {
  const char* dir = nullptr;
  bool repair = false;
};

// Reports of both tables, each finding on a line of its own, then a summary.
std::vector<kvc::TableReport> checkAll(bool print) {
  std::vector<kvc::TableReport> all{kvc::CHECKTABLE(kvc::NEWSSPEC()),
                                    kvc::CHECKTABLE(kvc::CONFSPEC())};
  if (print)
    for (const kvc::TableReport& r : all) {
      for (const std::string& f : r.findings) std::printf("%s\n", f.c_str());
      std::printf("%s\n", kvc::SUMMARY(r).c_str());
    }
  return all;
}

bool damaged(const std::vector<kvc::TableReport>& all) {
  for (const kvc::TableReport& r : all)
    if (!r.findings.empty()) return true;
  return false;
}

// Rebuilds the damaged indexes; false when one could not be rebuilt.
bool repair(const std::vector<kvc::TableReport>& all) {
  bool ok = true;
  for (const kvc::TableReport& r : all) {
    if (!r.indexDamaged) continue;
    const std::string index = std::string(r.spec->base) + ".ndx";
    if (!r.rebuildable) {
      std::printf("%s: not rebuilt, the table's records cannot be read\n", index.c_str());
      ok = false;
      continue;
    }
    std::string error;
    if (!kvc::REBUILDINDEX(r, &error)) {
      std::fprintf(stderr, "kvcheck: %s: %s\n", index.c_str(), error.c_str());
      return false;
    }
    std::printf("%s: rebuilt from the table, %zu keys\n", index.c_str(), r.liveKeys.size());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails with the layer's error instead.
  std::signal(SIGXFSZ, SIG_IGN);

  Options o;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0) {
      std::fputs(kUsageText, stdout);
      return kSound;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::printf("kvcheck (Korvelan) %s\n", KV_VERSION);
      return kSound;
    }
    if (std::strcmp(a, "--repair") == 0) {
      o.repair = true;
    } else if (std::strcmp(a, "-d") == 0 && i + 1 < argc) {
      o.dir = argv[++i];
    } else if (std::strncmp(a, "-d", 2) == 0 && a[2] != '\0') {
      o.dir = a + 2;
    } else {
      std::fprintf(stderr, "kvcheck: %s: %s\n%s",
                   std::strcmp(a, "-d") == 0 ? "option needs a directory" : "unknown argument",
                   a, kUsageText);
      return kUsage;
    }
  }
  if (o.dir == nullptr) {
    const char* env = std::getenv("KORVELAN_DIR");
    if (env != nullptr && *env != '\0') o.dir = env;
  }
  if (o.dir != nullptr && ::chdir(o.dir) != 0) {
    std::fprintf(stderr, "kvcheck: cannot use the data directory %s: %s\n", o.dir,
                 std::strerror(errno));
    return kNoInput;
  }

  const std::vector<kvc::TableReport> first = checkAll(true);
  if (!damaged(first)) return kSound;
  if (!o.repair) return kDamaged;

  // The repair runs without a session of the database layer: a crash
  // part-way leaves the index it was building incomplete, and kvcheck
  // --repair run again builds it anew.
  if (!repair(first)) return kDamaged;

  const std::vector<kvc::TableReport> after = checkAll(false);
  if (!damaged(after)) {
    std::printf("sound after the repair\n");
    return kSound;
  }
  std::printf("after the repair:\n");
  checkAll(true);
  return kDamaged;
}
