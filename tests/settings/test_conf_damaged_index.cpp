// A conference index whose blocks cannot be read is a database failure:
// the program ends with its log line, never showing "no conferences".
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "settings/conf_pick.h"
#include "settings/conf_screen.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace kvconf;

std::string logText() {
  auto b = kvtest::readFile("database.err");
  return std::string(b.begin(), b.end());
}

// Header kept, every node gone.
void cutIndexToHeader() { ASSERT_EQ(::truncate("KORVELAN.ndx", 512), 0); }

void runOnScreen(const std::function<void()>& body, const std::vector<uint16_t>& keys = {}) {
  scr::HeadlessBackend be(25);
  for (uint16_t k : keys) be.addKey(k);
  scr::start(be);
  body();
}

TEST(ConfDamagedIndex, EveryReaderEndsFatallyAndLeavesTheTable) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    const char* what;
    std::function<void()> body;
  } readers[] = {
      {"picker list", [] { CONFENTRIES(); }},
      {"picker", [] { runOnScreen([] { PICKCONF(); }); }},
      {"conference screen", [] { runOnScreen([] { CONFCONFIG(); }); }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.what);
    kvtest::TempDir dir;
    addConfs({makeConf(1, "One"), makeConf(2, "Two")});
    cutIndexToHeader();
    const auto dbf = kvtest::readFile("KORVELAN.dbf");
    EXPECT_EXIT(r.body(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(logText(), "Conference index open failure TFile Error " +
                             std::to_string(TFE_NODE_READ) + "\r\n");
    EXPECT_EQ(kvtest::readFile("KORVELAN.dbf"), dbf);
  }
}

// A node lost in the middle of a walk: the first entries are read, the
// next step fails.
TEST(ConfDamagedIndex, StepPastAReadableLeafIntoALostOneIsFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  kvtest::TempDir dir;
  std::vector<ConfRec> many;
  for (int i = 1; i <= 60; ++i) many.push_back(makeConf(i, "Conf " + std::to_string(i)));
  addConfs(many);
  const auto size = kvtest::readFile("KORVELAN.ndx").size();
  ASSERT_GT(size, 1024u) << "needs more than one node";
  // Drop the last node written, then confirm the walk still starts.
  ASSERT_EQ(::truncate("KORVELAN.ndx", static_cast<off_t>(size - 512)), 0);
  ConfFiles f;
  ASSERT_TRUE(OPENCONF(f));
  char k[CONF_KEYLEN + 1] = {};
  const int32_t first = TFIFIRST(f.ndx, k);
  CLOSECONF(f);
  ASSERT_GT(first, 0) << "the lost node must lie past the first key";
  const auto log = "Conference index open failure TFile Error " + std::to_string(TFE_NODE_READ) +
                   "\r\n";
  EXPECT_EXIT(CONFENTRIES(), testing::ExitedWithCode(1), "");
  EXPECT_EQ(logText(), log);
  ASSERT_EQ(::unlink("database.err"), 0);
  // The screen paging through: PgDn reaches the lost node before the end.
  std::vector<uint16_t> paging(60, key::PgDn);
  paging.push_back(key::Esc);
  EXPECT_EXIT(runOnScreen([] { CONFCONFIG(); }, paging), testing::ExitedWithCode(1), "");
  EXPECT_EQ(logText(), log);
}

}  // namespace
