// Input: pushed keys before typed ones, the help key and its hook, the flush
// before a blocking read, timed waits, and the headless script's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"

namespace {

// Runs the key input functions against a headless backend whose list of added keys stands in for a
// keyboard. The fixture starts the screen on its own backend before each test and ends it
// afterwards. Tests add keys to the backend, put others ahead of them with pushKey, and then check
// what getKey, getRawKey, waitKey or keyReady reports. The pushed keys and the help settings are
// reached through free functions and not through the fixture, so tests depend on start to give
// them a clean state.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(scr::start(backend), scr::kOk); }
  void TearDown() override { scr::end(); }
  scr::HeadlessBackend backend;
};

TEST_F(InputTest, PushedKeysComeFirstInTheOrderPushed) {
  backend.addKeys({0x1E61, 0x3062});
  ASSERT_TRUE(scr::pushKey(0x0F09));
  ASSERT_TRUE(scr::pushKey(0x0F00));
  std::vector<uint16_t> got;
  for (int i = 0; i < 4; ++i) got.push_back(scr::getKey());
  EXPECT_EQ(got, (std::vector<uint16_t>{0x0F09, 0x0F00, 0x1E61, 0x3062}));
}

TEST_F(InputTest, PushBackBufferIsBounded) {
  // Consecutive codes make each stored key different, so the loop that reads them back checks the
  // order as well as the number.
  for (int i = 0; i < scr::kPushBackSize; ++i) ASSERT_TRUE(scr::pushKey(static_cast<uint16_t>(0x1E61 + i)));
  // The refused key must not overwrite a stored one: the next loop still reads back the original
  // codes from the first to the last.
  EXPECT_FALSE(scr::pushKey(0x011B));
  for (int i = 0; i < scr::kPushBackSize; ++i) EXPECT_EQ(scr::getKey(), 0x1E61 + i);
  scr::pushKey(0x1C0D);
  scr::clearPushedKeys();
  backend.addKey(0x3920);
  // Had the clear left 0x1C0D in the buffer, it would come out here ahead of the backend's key.
  EXPECT_EQ(scr::getKey(), 0x3920);
}

TEST_F(InputTest, HelpKeyRunsTheHookAndIsConsumed) {
  int calls = 0;
  std::vector<uint16_t> seenInside;
  // The hook captures locals by reference, so it must not run after the test body has returned.
  scr::setHelpHook([&] {
    ++calls;
    // Inside help the help key is an ordinary key.
    seenInside.push_back(scr::getKey());
    seenInside.push_back(scr::getKey());
  });
  EXPECT_TRUE(scr::helpInstalled());
  // The first 0x3B00 starts the hook, which itself reads the second 0x3B00 and 0x011B. The outer
  // getKey then goes on and returns 0x1E61.
  backend.addKeys({0x3B00, 0x3B00, 0x011B, 0x1E61});
  EXPECT_EQ(scr::getKey(), 0x1E61);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenInside, (std::vector<uint16_t>{0x3B00, 0x011B}));

  // Raw reads and a pushed F1 without a hook deliver F1 itself.
  backend.addKey(0x3B00);
  EXPECT_EQ(scr::getRawKey(), 0x3B00);
  scr::setHelpHook(nullptr);
  EXPECT_FALSE(scr::helpInstalled());
  scr::pushKey(0x3B00);
  EXPECT_EQ(scr::getKey(), 0x3B00);
  // Still one call: neither the raw read nor the pushed key ran the hook.
  EXPECT_EQ(calls, 1);
}

TEST_F(InputTest, OtherHelpKeyAndCategory) {
  int calls = 0;
  scr::setHelpKey(0x3C00);
  scr::setHelpHook([&] { ++calls; });
  scr::setHelpCategory(1201);
  // With the help key moved to 0x3C00, that code runs the hook and 0x3B00 is delivered like an
  // ordinary key.
  backend.addKeys({0x3C00, 0x3B00});
  EXPECT_EQ(scr::getKey(), 0x3B00);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scr::helpCategory(), 1201);
}

TEST_F(InputTest, ScreenIsShownBeforeEveryBlockingRead) {
  std::vector<std::string> seen;
  // The callback runs when a read finds no key. It looks at the backend's row, so it sees what has
  // been shown and not merely what was drawn.
  backend.setIdle([&](scr::HeadlessBackend& b) {
    seen.push_back(b.rowText(2).substr(0, 5));
    // The digit is the number of idle calls so far: '1' gives 0x0231 and '2' gives 0x0332. The
    // third call adds nothing, which makes the last read throw.
    if (seen.size() < 3) b.addKey(scr::key::forChar(static_cast<uint8_t>('0' + seen.size())));
  });
  scr::screen().putText(2, 0, "first", 0x07);
  EXPECT_EQ(scr::getKey(), 0x0231);
  scr::screen().putText(2, 0, "again", 0x07);
  EXPECT_EQ(scr::getKey(), 0x0332);
  scr::screen().putText(2, 0, "last!", 0x07);
  EXPECT_THROW(scr::getKey(), scr::ScriptExhausted);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "again", "last!"}));
}

TEST_F(InputTest, BeepReachesTheBackend) {
  scr::beep();
  scr::beep();
  EXPECT_EQ(backend.beeps(), 2);
}

TEST_F(InputTest, TimedWaits) {
  uint16_t k = 0;
  EXPECT_FALSE(scr::waitKey(15, &k));  // nothing scripted: the time runs out
  backend.addKey(0x1C0D);
  EXPECT_TRUE(scr::waitKey(15, &k));
  EXPECT_EQ(k, 0x1C0D);
  scr::pushKey(0x011B);
  // A wait of zero ticks still delivers a key that is already there.
  EXPECT_TRUE(scr::waitKey(0, &k));
  EXPECT_EQ(k, 0x011B);
  EXPECT_EQ(scr::ticksToMs(15), 824);  // 15 / 18.2 s
  // At 18.2 ticks a second, 182 ticks are exactly 10 s, while 15 ticks are about 824.2 ms and come
  // back as whole milliseconds.
  EXPECT_EQ(scr::ticksToMs(182), 10000);
}

TEST_F(InputTest, KeyReadyKeepsTheKey) {
  EXPECT_FALSE(scr::keyReady());
  backend.addKeys({0x1E61, 0x3062});
  EXPECT_TRUE(scr::keyReady());
  // Asking twice shows that the first call did not use the key up.
  EXPECT_TRUE(scr::keyReady());
  scr::pushKey(0x0F09);  // pushed keys still come first
  EXPECT_EQ(scr::getKey(), 0x0F09);
  EXPECT_EQ(scr::getKey(), 0x1E61);
  EXPECT_EQ(scr::getKey(), 0x3062);
  EXPECT_FALSE(scr::keyReady());
}

// Two runs with different backends are needed here, so the fixture is not used.
TEST(InputRun, StartDropsPushedKeysAndHook) {
  scr::HeadlessBackend a;
  ASSERT_EQ(scr::start(a), scr::kOk);
  scr::pushKey(0x1E61);
  scr::setHelpHook([] {});
  scr::setHelpCategory(7);
  scr::end();
  scr::HeadlessBackend b;
  ASSERT_EQ(scr::start(b), scr::kOk);
  EXPECT_FALSE(scr::helpInstalled());
  EXPECT_EQ(scr::helpCategory(), 0);
  b.addKey(0x3B00);
  // One read checks two things: a leftover pushed key would return 0x1E61, and a leftover hook
  // would swallow 0x3B00.
  EXPECT_EQ(scr::getKey(), 0x3B00);
  scr::end();
}

// The low byte holds the character and the high byte the key, so ctrl('m') is 0x320D while a typed
// '\r' is 0x1C0D. Letter case makes no difference to ctrl and alt. Function keys run from 0x3B00
// to 0x4400 for 1 to 10, then jump to 0x8500 for 11.
TEST(Keys, TypedCharactersAndNamedCodes) {
  struct Case {
    uint16_t got, want;
  } cases[] = {
      {scr::key::ctrl('e'), 0x1205}, {scr::key::ctrl('S'), 0x1F13}, {scr::key::ctrl('d'), 0x2004},
      {scr::key::ctrl('g'), 0x2207}, {scr::key::ctrl('h'), 0x2308}, {scr::key::ctrl('m'), 0x320D},
      {scr::key::alt('c'), 0x2E00},  {scr::key::alt('f'), 0x2100},  {scr::key::alt('E'), 0x1200},
      {scr::key::alt('x'), 0x2D00},  {scr::key::fn(1), 0x3B00},     {scr::key::fn(10), 0x4400},
      {scr::key::fn(11), 0x8500},    {scr::key::fn(12), 0x8600},    {scr::key::forChar('\r'), 0x1C0D},
      {scr::key::forChar('\t'), 0x0F09}, {scr::key::forChar(0x82), 0x0082},
      {scr::key::CtrlPgUp, 0x8400},  {scr::key::CtrlPgDn, 0x7600},  {scr::key::CtrlHome, 0x7700},
      {scr::key::CtrlEnd, 0x7500},   {scr::key::Ins, 0x5200},       {scr::key::Del, 0x5300},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << std::hex << c.want;
}

}  // namespace
