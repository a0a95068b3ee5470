// The news files the import benchmarks read: N files of a few lines each,
// spread over 50 conferences, written into the current directory.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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
