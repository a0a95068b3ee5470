// DIE stops the read-ahead a StoppedByDie names, only while that one lives:
// once the read-ahead has ended, a later fatal failure must not touch it.
#include "kvintake/die.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kvintake/read_ahead.h"
#include "support/temp_dir.h"

namespace {

// Readers that have claimed what the window holds and wait for room.
constexpr std::size_t kItems = 64;
constexpr unsigned kReaders = 2;
constexpr std::size_t kWindow = 4;

std::string noPath(std::size_t) { return {}; }

TEST(Die, StopsTheReadAheadStillRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  kvtest::TempDir dir;
  EXPECT_EXIT(
      {
        ReadAhead ahead(kItems, noPath, kReaders, kWindow);
        const StoppedByDie stopped(&ahead);
        DIE("Error storing the import");
      },
      testing::ExitedWithCode(1), "kvintake: Error storing the import TFile Error");
}

TEST(Die, LeavesAReadAheadThatHasEnded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  kvtest::TempDir dir;
  EXPECT_EXIT(
      {
        // On the heap, so that a touch after its end is caught.
        auto ahead = std::make_unique<ReadAhead>(kItems, noPath, kReaders, kWindow);
        {
          const StoppedByDie stopped(ahead.get());
        }
        ahead.reset();
        DIE("Error closing news file");
      },
      testing::ExitedWithCode(1), "kvintake: Error closing news file TFile Error");
}

}  // namespace
