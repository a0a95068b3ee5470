// kvcheck: checks the news and conference files of a data directory and
// prints what it finds; --repair rebuilds the damaged indexes.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfexit.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "db/tfwhy.h"
#include "kvcheck/check.h"
#include "kvcheck/repair.h"

namespace {

constexpr int kSound = kExitOk;
constexpr int kDamaged = kExitFailed;
constexpr int kBusy = kExitBusy;
constexpr int kUsage = kExitUsage;
constexpr int kNoInput = kExitNoDir;

const char kUsageText[] =
    "Usage: kvcheck [-d DIR] [--repair]\n"
    "Checks the news and conference files of a Korvelan data directory: table\n"
    "lengths, memo texts, and that every index holds one key for each record.\n"
    "\n"
    "  -d DIR     the data directory (default: $KORVELAN_DIR, else the current one)\n"
    "  --repair   store numbers right-justified, rebuild each damaged index\n"
    "             from its table\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n";

struct Options {
  const char* dir = nullptr;
  bool repair = false;
};

std::vector<kvc::TableReport> checkAll() {
  return {kvc::CHECKTABLE(kvc::EXPECTEDNEWS()), kvc::CHECKTABLE(kvc::EXPECTEDCONF())};
}

// Each finding on a line of its own, then each table's summary.
void print(const std::vector<kvc::TableReport>& all) {
  for (const kvc::TableReport& r : all) {
    for (const std::string& f : r.findings) std::printf("%s\n", f.c_str());
    std::printf("%s\n", kvc::SUMMARY(r).c_str());
  }
}

bool damaged(const std::vector<kvc::TableReport>& all) {
  for (const kvc::TableReport& r : all)
    if (!r.findings.empty()) return true;
  return false;
}

// Stores the table's numbers right-justified; false (with the reason
// printed) when the table could not be written.
bool rightJustify(const kvc::TableReport& r) {
  if (r.numberFixes.empty()) return true;
  const int fd = TFLOPEN(r.tableName.c_str());
  bool ok = fd >= 0;
  for (const kvc::NumberFix& f : r.numberFixes) {
    if (!ok) break;
    const auto len = static_cast<int32_t>(f.bytes.size());
    ok = f.at <= INT32_MAX && TFLWRITE(fd, static_cast<int32_t>(f.at), f.bytes.data(), len) == len;
  }
  if (fd >= 0 && TFLCLOSE(fd) != 0) ok = false;
  if (!ok) {
    const int sysErr = errno;
    std::fprintf(stderr,
                 "kvcheck: %s: the numbers cannot be rewritten: %s (TFile Error %d); check the "
                 "file's permissions and the free space on its disk\n",
                 r.tableName.c_str(), std::strerror(sysErr), static_cast<int>(TfErr));
    return false;
  }
  std::printf("%s: %zu numbers stored right-justified\n", r.tableName.c_str(),
              r.numberFixes.size());
  return true;
}

// Rebuilds the damaged indexes, after storing the numbers right-justified
// that their keys are made from; false when one could not be rebuilt.
bool repair(const std::vector<kvc::TableReport>& all) {
  bool ok = true;
  for (const kvc::TableReport& r : all) {
    if (!r.indexDamaged) continue;
    if (r.rebuildable && !rightJustify(r)) return false;
    const std::string index = std::string(r.expected->base) + ".ndx";
    if (!r.rebuildable) {
      std::printf("%s: not rebuilt, the table's records cannot be read; restore the table from "
                  "a backup\n",
                  index.c_str());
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

// Takes the data files for a check or a repair: the lock, so that no other
// program changes them meanwhile, and a journal left by a program that died
// rolled back first, so that what is checked is what the programs will see.
// Returns -1 when the check can go on, else the exit code.
int beginSession() {
  if (TFSBEGIN(".") == 0) return -1;
  if (TfErr == TFE_SESSION_BUSY) {
    std::fputs("kvcheck: the data files are in use by another program\n", stderr);
    return kBusy;
  }
  if (TfErr == TFE_JOURNAL_READ || TfErr == TFE_JOURNAL_DAMAGED || TfErr == TFE_JOURNAL_UNDO) {
    std::printf("KORVELAN.JNL: the change of a program that died cannot be rolled back "
                "(TFile Error %d); nothing else checked\n",
                static_cast<int>(TfErr));
    return kDamaged;
  }
  // The lock file cannot be made: the directory, not the files, is at fault.
  std::fprintf(stderr, "kvcheck: %s\n", TFWHYTEXT(TfErr, nullptr).c_str());
  return TfErr == TFE_SESSION_LOCKFILE ? kNoInput : kDamaged;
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
      std::fputs(EXITCODEHELP().c_str(), stdout);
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
    std::fprintf(stderr,
                 "kvcheck: cannot use the data directory %s: %s; name the board's data "
                 "directory with -d DIR or KORVELAN_DIR\n",
                 o.dir, std::strerror(errno));
    return kNoInput;
  }

  if (const int code = beginSession(); code >= 0) return code;
  const std::vector<kvc::TableReport> first = checkAll();
  print(first);
  if (!damaged(first) || !o.repair) {
    TFSROLLBACK();  // nothing was changed: only the lock goes
    return damaged(first) ? kDamaged : kSound;
  }

  // The repair is one session: killed or failing part-way, every index is
  // left as it was before.
  if (!repair(first)) {
    TFSROLLBACK();
    return kDamaged;
  }
  if (TFSCOMMIT() != 0) {
    std::fprintf(stderr, "kvcheck: the repair cannot be stored: %s\n",
                 TFWHYTEXT(TfErr, nullptr).c_str());
    return kDamaged;
  }

  if (const int code = beginSession(); code >= 0) return code;
  const std::vector<kvc::TableReport> after = checkAll();
  TFSROLLBACK();
  if (!damaged(after)) {
    std::printf("sound after the repair\n");
    return kSound;
  }
  std::printf("after the repair:\n");
  print(after);
  return kDamaged;
}
