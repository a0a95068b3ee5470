// A board for the tests that fail or damage its files: conferences 3 and 4
// and 120 items stored by kvintake, and the data files read back whole.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "settings/options.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/crash_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/tmux_session.h"

namespace kvboard {

inline constexpr const char* kData[] = {"KORVELAN.dbf", "KORVELAN.ndx", "NEWSTEXT.dbf",
                                       "NEWSTEXT.dbt", "NEWSTEXT.ndx"};

inline kvtest::DirFiles dataFiles() {
  kvtest::DirFiles f;
  for (const char* n : kData) f[n] = kvtest::readFile(n);
  return f;
}

inline void writeNews(int conf, int from, int to) {
  for (int i = from; i <= to; ++i)
    kvtest::writeFile(std::to_string(conf) + "-" + std::to_string(i) + ".nws",
                      "Item " + std::to_string(i) + "\n10:00\nJan 1\nText " + std::to_string(i) +
                          "\n" + std::string(static_cast<size_t>(i * 37 % 1500), 'y') + "\n");
}

inline void removeNews(int conf, int from, int to) {
  for (int i = from; i <= to; ++i)
    ::unlink((std::to_string(conf) + "-" + std::to_string(i) + ".nws").c_str());
}

// Conferences 3 and 4, and 120 items stored by kvintake.
inline void board() {
  DEFAULTOPTIONS();
  EXPECT_TRUE(WRITEOPTIONS());
  ASSERT_EQ(::mkdir("bulletins", 0777), 0);
  kvconf::addConfs({kvconf::harbourNews(3, "bulletins/", " 201"),
                    kvconf::harbourNews(4, "bulletins/", " 201")});
  writeNews(3, 1, 80);
  writeNews(4, 1, 40);
  ASSERT_EQ(kvtest::runFaulted({kvtest::binPath("kvintake")}, 0, 0).code, 0);
  removeNews(3, 1, 80);
  removeNews(4, 1, 40);
}

}  // namespace kvboard
