// The news files the import benchmarks read: N files of a few lines each,
// spread over 50 conferences, written into the current directory.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline void writeNewsFiles(long n) {
  char name[32];
  char body[512];
  for (long i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "%ld-%ld.nws", i % 50 + 1, i / 50 + 1);
    const int len = std::snprintf(body, sizeof body,
                                  "News item %ld of the benchmark\r\n4:30 PM\r\nDecember 3, 1988\r\n"
                                  "First line of the text of item %ld.\r\n"
                                  "A second line, somewhat longer than the first one was.\r\n"
                                  "\r\nThe last line.\r\n",
                                  i, i);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, body, static_cast<size_t>(len)) != len) {
      std::perror(name);
      std::exit(1);
    }
    ::close(fd);
  }
}

// N news files of lo to hi bytes each (CR LF lines of text under the title,
// time and date lines), sizes and words from a fixed seed so that every run
// and every program reads the same bytes. Returns their bytes in all.
inline long writeSizedNewsFiles(long n, int lo, int hi) {
  static const char* const words[] = {"the",   "board",  "news",    "conference", "SysOp",
                                      "files", "upload", "meeting", "tonight",    "modem",
                                      "baud",  "door",   "message", "areas",      "new",
                                      "call",  "week",   "and",     "for",        "will"};
  unsigned long seed = 20000;
  auto next = [&seed](unsigned long below) {
    seed = seed * 6364136223846793005ul + 1442695040888963407ul;
    return (seed >> 33) % below;
  };
  char name[32];
  std::string body;
  long total = 0;
  for (long i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "%ld-%ld.nws", i % 50 + 1, i / 50 + 1);
    const size_t size = static_cast<size_t>(lo) + next(static_cast<unsigned long>(hi - lo + 1));
    body = "News item " + std::to_string(i) + " of the benchmark\r\n4:30 PM\r\nDecember 3, 1988\r\n";
    std::string line;
    for (;;) {
      const char* w = words[next(sizeof words / sizeof *words)];
      const size_t len = std::strlen(w);
      if (body.size() + line.size() + 1 + len + 2 > size) break;
      if (line.size() + len + 1 > 72) {
        body += line + "\r\n";
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += w;
    }
    if (size - 2 - body.size() > 76) {  // no line longer than an import keeps whole
      body += line + "\r\n";
      line.clear();
    }
    body += line;
    body.resize(size - 2, '.');  // the last line filled out to the size
    body += "\r\n";
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size())) {
      std::perror(name);
      std::exit(1);
    }
    ::close(fd);
    total += static_cast<long>(size);
  }
  return total;
}
