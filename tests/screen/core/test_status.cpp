// The word after an action on the bottom row: shown until the next key or
// until its time runs out, the cells under it put back as they were.
#include <gtest/gtest.h>

#include <string>

#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/status.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "tests/screen/widgets/widget_harness.h"

namespace {

using kvtest::HeadlessScreen;
namespace key = scr::key;

std::string bottom(int rows = 25) { return scr::screen().rowText(rows - 1); }

void frame(int rows) {
  scr::WindowLayout w;
  w.rect = {0, 0, rows - 1, 79};
  w.box = 3;
  w.border = 0x71;
  w.attr = 0x17;
  ASSERT_EQ(scr::openWindow(w), scr::kOk);
  ASSERT_EQ(scr::borderText(scr::Edge::Bottom, 2, " F1 - Help ", 0x71), scr::kOk);
}

TEST(Status, ShownUntilTheNextKeyThenTheRowIsAsBefore) {
  for (int rows : {24, 25}) {
    SCOPED_TRACE(rows);
    HeadlessScreen hs(rows);
    frame(rows);
    const std::string before = bottom(rows);
    scr::tellStatus("Settings stored");
    std::string seen;
    uint8_t attr = 0;
    hs.whenIdle([&] { seen = hs.backend.rowText(rows - 1); attr = hs.backend.attrAt(rows - 1, 3); },
                {key::forChar('x')});
    EXPECT_EQ(scr::getKey(), key::forChar('x'));  // the key is not used up
    EXPECT_EQ(seen.substr(2, 17), " Settings stored ");
    EXPECT_EQ(seen.substr(0, 2), before.substr(0, 2));
    EXPECT_EQ(seen.substr(19), before.substr(19));
    EXPECT_EQ(attr, 0x71);
    EXPECT_FALSE(scr::statusShown());
    EXPECT_EQ(bottom(rows), before);
  }
}

// The wait for a key is timed while the word shows; when it runs out (at
// once on the headless screen) the row comes back and the wait goes on.
TEST(Status, GoesWhenItsTimeRunsOut) {
  HeadlessScreen hs;
  frame(25);
  const std::string before = bottom();
  scr::tellStatus("Conference 7 stored");
  int idles = 0;
  std::string second;
  hs.backend.setIdle([&](scr::HeadlessBackend& b) {
    if (++idles == 2) {
      second = b.rowText(24);
      b.addKey(key::Enter);
    }
  });
  EXPECT_EQ(scr::getKey(), key::Enter);
  EXPECT_EQ(idles, 2);
  EXPECT_EQ(second, before);
}

TEST(Status, CellsDrawnOverSinceAreKeptAndANewWordReplacesTheOld) {
  HeadlessScreen hs;
  frame(25);
  const std::string before = bottom();
  scr::tellStatus("Item 12 stored in conference 7");
  scr::tellStatus("Settings stored");
  EXPECT_EQ(bottom().substr(2, 34), " Settings stored " + before.substr(19, 17));
  scr::screen().putText(24, 4, "XY", 0x07);
  scr::clearStatus();
  EXPECT_EQ(bottom().substr(0, 4), before.substr(0, 4));
  EXPECT_EQ(bottom().substr(4, 2), "XY");
  EXPECT_EQ(bottom().substr(6), before.substr(6));
}

TEST(Status, LongTextIsCutToTheRow) {
  HeadlessScreen hs;
  scr::tellStatus(std::string(100, 'w'));
  EXPECT_EQ(bottom(), "   " + std::string(74, 'w') + "   ");
  scr::clearStatus();
  EXPECT_EQ(bottom(), std::string(80, ' '));
}

}  // namespace
