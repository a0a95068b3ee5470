#include "app/batch_export.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <string>

#include "app/db_fatal.h"
#include "db/tffatal.h"
#include "db/tfwhy.h"
#include "export/run/export_news.h"
#include "settings/conf_pick.h"
#include "settings/conf_table.h"
#include "settings/options.h"

namespace {

std::string currentDir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// A bulletin's name as a reader of the line finds it: relative names are
// relative to the data directory, the current one.
std::string shownName(const std::string& name, const std::string& cwd) {
  if (name.empty() || name.front() == '/') return name;
  std::string rel = name;
  while (rel.rfind("./", 0) == 0) rel.erase(0, 2);
  return cwd == "/" ? "/" + rel : cwd + "/" + rel;
}

std::string dirOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// "/srv/news/NEWS.ANS, NEWS.ASC": a second file in the same directory is
// named without it.
std::string fileList(const std::vector<std::string>& files, const std::string& cwd) {
  std::string list;
  std::string firstDir;
  for (const std::string& f : files) {
    const std::string shown = shownName(f, cwd);
    if (list.empty()) {
      list = shown;
      firstDir = dirOf(shown);
    } else {
      list += ", ";
      list += dirOf(shown) == firstDir ? shown.substr(firstDir.size()) : shown;
    }
  }
  return list;
}

// Standard output's first failure: a reader that went away (head -1) must
// not stop the export, so a line that cannot be written is only noted.
int stdoutErrno = 0;

void flushLines() {
  if (std::fflush(stdout) != 0 && stdoutErrno == 0) stdoutErrno = errno ? errno : EIO;
}

}  // namespace

int BATCHEXPORT(const std::vector<std::string>& targets) {
  TFSETFATAL(DBFATAL);
  // Without this a closed pipe on standard output would end the run there.
  std::signal(SIGPIPE, SIG_IGN);
  stdoutErrno = 0;
  const std::string cwd = currentDir();
  // Most likely the wrong directory: said before anything is written there.
  if (!CONFTABLEEXISTS()) {
    std::fprintf(stderr,
                 "korvelan: no conference table (KORVELAN.dbf) in %s; name the board's data "
                 "directory with -d DIR or KORVELAN_DIR\n",
                 cwd.c_str());
    return kBatchNoBoard;
  }
  READOPTIONS();

  std::vector<int> known;
  for (const ConfEntry& e : CONFENTRIES()) known.push_back(e.number);
  std::sort(known.begin(), known.end());
  known.erase(std::unique(known.begin(), known.end()), known.end());

  // Each conference once, in the order asked; "all" gives the table's in
  // number order.
  struct Job {
    int number;
    bool asked;  // named on the command line, not through "all"
  };
  std::vector<Job> jobs;
  auto add = [&jobs](int n, bool asked) {
    for (Job& j : jobs)
      if (j.number == n) {
        j.asked = j.asked || asked;
        return;
      }
    jobs.push_back({n, asked});
  };
  for (const std::string& t : targets) {
    if (t == "all") {
      for (int n : known) add(n, false);
    } else {
      add(std::stoi(t), true);
    }
  }

  int rc = kBatchOk;
  for (const Job& job : jobs) {
    if (!std::binary_search(known.begin(), known.end(), job.number)) {
      std::fprintf(stderr, "korvelan: conference %d: no such conference\n", job.number);
      rc = kBatchFailed;
      continue;
    }
    const ExportOutcome out = EXPORTCONF(static_cast<int16_t>(job.number), ExportChoice::All);
    switch (out.end) {
      case ExportEnd::Written:
        if (out.files.empty())
          std::printf("conference %d: %d item%s, no bulletin written\n", job.number, out.items,
                      out.items == 1 ? "" : "s");
        else
          std::printf("conference %d: %d item%s -> %s\n", job.number, out.items,
                      out.items == 1 ? "" : "s", fileList(out.files, cwd).c_str());
        break;
      case ExportEnd::NoNews:
      case ExportEnd::NoItems:
        if (job.asked) {
          std::fprintf(stderr, "korvelan: conference %d: no items to export\n", job.number);
          rc = kBatchFailed;
        } else {
          std::printf("conference %d: no items, bulletins left as they are\n", job.number);
        }
        break;
      case ExportEnd::Busy:
        // The wait is over and so is the run; conferences already written stay.
        std::fprintf(stderr, "korvelan: the news files are in use by another program\n");
        flushLines();
        return kBatchBusy;
      case ExportEnd::NoDialect:
      case ExportEnd::BadLimit:
        // The same for every conference: said once.
        std::fprintf(stderr, "korvelan: %s\n", out.message.c_str());
        flushLines();
        return kBatchFailed;
      case ExportEnd::Failed:
      case ExportEnd::Abandoned: {
        // The whole name: the screen's message shortens long ones.
        const bool replace = out.message.rfind("Cannot replace", 0) == 0;
        const std::string file = shownName(out.failedFile, cwd);
        // What the file system shows, else the export's own reason (two
        // outputs of one file, a temporary file swapped by another user).
        std::string why = TFWRITEPROBLEM(file);
        if (why.empty()) why = out.why;
        if (why.empty()) why = "the write failed; check the free space on its disk";
        std::fprintf(stderr, "korvelan: conference %d: cannot %s %s: %s\n", job.number,
                     replace ? "replace" : "write", file.c_str(), why.c_str());
        rc = kBatchFailed;
        break;
      }
    }
    flushLines();
  }
  if (jobs.empty()) std::printf("no conferences to export\n");
  flushLines();
  if (stdoutErrno != 0) {
    std::fprintf(stderr,
                 "korvelan: standard output: %s; its lines from then on are lost, the "
                 "export went on to the last conference\n",
                 std::strerror(stdoutErrno));
    if (rc == kBatchOk) rc = kBatchFailed;
  }
  return rc;
}
