#include "settings/conf_pick.h"

#include <cstring>

#include "tests/settings/conf_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace kvconf;

TEST(ConfPick, ListsByNumberAndChoosingSetsTheKey) {
  kvtest::TempDir dir;
  addConfs({makeConf(12, "Twelve and some more"), makeConf(3, "Three and some more")});
  auto list = CONFENTRIES();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "Conf    3 - Three and some more");
  EXPECT_EQ(list[0].number, 3);
  EXPECT_EQ(list[1].position, 1);
  EXPECT_EQ(list[1].number, 12);

  struct Case {
    std::vector<uint16_t> keys;
    int16_t result;
  };
  const Case cases[] = {
      {{key::Enter}, 3},
      {{key::Down, key::Enter}, 12},
      {{key::End, key::Enter}, 12},
      {{key::Esc}, -1},
      {{key::Down, key::Esc}, -1},
  };
  for (const auto& c : cases) {
    int16_t got = 0;
    HeadlessRun run;
    run.step([&](scr::HeadlessBackend& b) {
      // Window from row 4, column 7; entries from row 5, column 8.
      EXPECT_NE(b.rowText(5).find("Conf    3 - Three and some more"), std::string::npos);
      EXPECT_NE(b.rowText(6).find("Conf   12 - Twelve and some more"), std::string::npos);
      EXPECT_EQ(b.attrAt(5, 9), 0x4E);  // highlight on the first entry
      // Menu colours: border, entries; and a shadow below the window.
      EXPECT_EQ(b.attrAt(4, 7), 0x71);
      EXPECT_EQ(b.attrAt(6, 9), 0x17);
      EXPECT_EQ(b.attrAt(8, 62), 0x08);
      EXPECT_NE(b.attrAt(8, 64), 0x08);  // and no further
      for (auto k : c.keys) b.addKey(k);
    });
    run.run([&] { got = PICKCONF(); });
    EXPECT_EQ(got, c.result);
  }
}

TEST(ConfPick, WindowHeightFollowsTheListUpToRow21) {
  // Short names as well as long ones: the list is one conference per row
  // whatever the names, as the window's height says.
  struct Case {
    int count;
    int bottom;
    const char* name;
  };
  const Case cases[] = {{1, 6, "Conference number "}, {3, 8, "Conference number "},
                        {16, 21, "Conference number "}, {20, 21, "Conference number "},
                        {3, 8, "C"}, {16, 21, "C"}, {20, 21, "C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.name);
    kvtest::TempDir dir;
    std::vector<ConfRec> recs;
    for (int n = c.count; n >= 1; --n) recs.push_back(makeConf(n, label(c.name, n)));
    addConfs(recs);
    int16_t got = 0;
    HeadlessRun run;
    run.step([&](scr::HeadlessBackend& b) {
      EXPECT_EQ(b.charAt(4, 7), 0xD5);          // top-left of box type 3
      EXPECT_EQ(b.charAt(c.bottom, 7), 0xD4);   // bottom-left
      EXPECT_EQ(b.charAt(c.bottom, 60), 0xBE);  // bottom-right
      EXPECT_EQ(b.charAt(c.bottom - 1, 7), 0xB3);
      // The second conference on the row below the first, not beside it.
      if (c.count >= 2) {
        EXPECT_EQ(b.rowText(5).find("Conf    2 -"), std::string::npos) << screenText(b);
        EXPECT_NE(b.rowText(6).find("Conf    2 -"), std::string::npos) << screenText(b);
      }
      b.addKey(key::End);
    });
    run.step([&](scr::HeadlessBackend& b) {
      // The last entry is shown on the last inner row, highlighted.
      char last[48];
      std::snprintf(last, sizeof last, "Conf %4d - %s%d", c.count, c.name, c.count);
      EXPECT_NE(b.rowText(c.bottom - 1).find(last), std::string::npos) << screenText(b);
      EXPECT_EQ(b.attrAt(c.bottom - 1, 9), 0x4E);
      // Beyond 16 entries the first has scrolled away.
      EXPECT_EQ(b.rowText(5).find("Conf    1 -") != std::string::npos, c.count <= 16)
          << screenText(b);
      b.addKey(key::Enter);
    });
    run.run([&] { got = PICKCONF(); });
    EXPECT_EQ(got, c.count);
  }
}

TEST(ConfPick, NumberWithoutDigitsCountsAsZero) {
  // A record brought from elsewhere whose number holds no digits: it is
  // conference 0, never a choice that looks like Esc.
  kvtest::TempDir dir;
  ConfRec odd = makeConf(0, "Odd");
  std::strcpy(odd.Conf_Nr, "    ");
  addConfs({odd});
  auto list = CONFENTRIES();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].number, 0);
  int16_t got = -2;
  HeadlessRun run;
  run.keys({key::Enter});
  run.run([&] { got = PICKCONF(); });
  EXPECT_EQ(got, 0);
}

TEST(ConfPick, NothingToChooseGivesTheMessage) {
  struct Case {
    const char* what;
    std::function<void()> setup;
  };
  const Case cases[] = {
      {"no table", [] {}},
      {"empty table", [] { addConfs({}); }},
      {"all deleted",
       [] {
         auto nums = addConfs({makeConf(1, "One"), makeConf(2, "Two")});
         ConfFiles f;
         ASSERT_TRUE(OPENCONF(f));
         const char* keys[] = {"   1", "   2"};
         for (int i = 0; i < 2; ++i) {
           char k[5];
           std::strcpy(k, keys[i]);
           EXPECT_EQ(TFIDELKEY(f.ndx, k, nums[static_cast<size_t>(i)]), 0);
           EXPECT_EQ(TFDDELREC(f.dbf, nums[static_cast<size_t>(i)]), 0);
         }
         CLOSECONF(f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    c.setup();
    int16_t got = 0;
    HeadlessRun run;
    run.step([](scr::HeadlessBackend& b) {
      EXPECT_TRUE(shows(b, "No conferences defined"));
      b.addKey(key::Esc);
    });
    run.run([&] { got = PICKCONF(); });
    EXPECT_EQ(got, -1);
  }
}

}  // namespace
