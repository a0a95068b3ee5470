// The fatal exit: its screen, the wait for a key and exit code 1, run in a
// child process. And the layer's messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "screen/core/box.h"
#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"

namespace {

// Reports on standard error whether the fatal screen is exactly right.
void checkFatalScreen(const scr::HeadlessBackend& b, const std::string& message) {
  // This runs in the child process, where the parent sees only standard error and the exit code.
  // Mismatches are therefore gathered as text instead of using gtest's expectations.
  std::string problems;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) problems += what + "; ";
  };
  const scr::BoxChars& box = *scr::boxChars(3);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const uint8_t ch = b.charAt(r, c), attr = b.attrAt(r, c);
      const bool inWin = r >= 1 && r <= 4 && c >= 10 && c <= 70;
      if (!inWin) {
        // Everything around the box must be blank, so the window that runFatal opened beforehand
        // may leave no trace.
        expect(ch == ' ' && attr == 0x07, "outside " + std::to_string(r) + "," + std::to_string(c));
        continue;
      }
      const bool frame = r == 1 || r == 4 || c == 10 || c == 70;
      if (frame) expect(attr == 0x04, "frame attr");
    }
  expect(b.charAt(1, 10) == box.topLeft && b.charAt(4, 70) == box.bottomRight, "box type 3");
  // Text starts at column 12: the frame is at 10 and column 11 is a margin, which keeps the
  // window's own attribute.
  expect(b.rowText(2).substr(12, message.size()) == message, "message");
  const std::string depress = "Depress any key to terminate program";
  expect(b.rowText(3).substr(12, depress.size()) == depress, "depress line");
  expect(b.attrAt(2, 12) == 0x4F && b.attrAt(3, 12) == 0x4F, "text attr");
  expect(b.attrAt(2, 11) == 0x40 && b.attrAt(2, 69) == 0x40, "window attr");
  std::fprintf(stderr, problems.empty() ? "fatal screen ok\n" : "fatal screen wrong: %s\n",
               problems.c_str());
}

[[noreturn]] void runFatal(int code, bool throughChecked) {
  static scr::HeadlessBackend b;
  scr::start(b);
  scr::WindowLayout s;
  s.rect = {5, 5, 20, 60};
  s.box = 1;
  s.attr = 0x1F;
  // An open window gives the fatal screen something to clear away.
  scr::openWindow(s);
  // The idle hook runs when the scripted keys are used up, here while the fatal exit waits for
  // one. The screen is complete by then, and the added key ends the wait.
  b.setIdle([code](scr::HeadlessBackend& hb) {
    checkFatalScreen(hb, scr::errorMessage(code));
    hb.addKey(0x3B00);  // F1 is just a key here
  });
  // Should F1 reach the help hook, this extra line would spoil the exact match on standard error.
  scr::setHelpHook([] { std::fprintf(stderr, "help ran\n"); });
  if (throughChecked) scr::checked(code);
  scr::fatalExit(code);
}

class FatalExit : public ::testing::TestWithParam<int> {};

TEST_P(FatalExit, ShowsTheMessageWaitsAndExitsWithOne) {
  const int code = GetParam();
  // Each EXPECT_EXIT runs in its own child, so the started screen and the exit never touch the
  // parent. The anchors demand that the ok line is the whole output.
  EXPECT_EXIT(runFatal(code, false), ::testing::ExitedWithCode(1), "^fatal screen ok\n$");
  EXPECT_EXIT(runFatal(code, true), ::testing::ExitedWithCode(1), "^fatal screen ok\n$");
}

// 2 is the lowest failing code and 35 the last one with a message.
INSTANTIATE_TEST_SUITE_P(Codes, FatalExit, ::testing::Values(2, 5, 8, 23, 35));

TEST(FatalExitNoScreen, PrintsTheMessage) {
  // No screen was started here, so the message is looked for on standard error. Without anchors,
  // other text may surround it.
  EXPECT_EXIT(scr::fatalExit(scr::kNoMemory), ::testing::ExitedWithCode(1),
              "Memory allocation error");
}

TEST(Checked, SuccessAndEscPassThrough) {
  EXPECT_EQ(scr::checked(scr::kOk), scr::kOk);
  EXPECT_EQ(scr::checked(scr::kEscape), scr::kEscape);
  EXPECT_FALSE(scr::isFailure(0));
  EXPECT_FALSE(scr::isFailure(1));
  // Failures begin at 2; 0 and 1 are ordinary results that callers get back.
  EXPECT_TRUE(scr::isFailure(2));
}

TEST(Messages, EveryCode) {
  const char* expected[] = {
      "No error", "Escape key pressed", "Memory allocation error", "Data-object not found",
      "No active window", "Invalid coordinates", "Invalid format string",
      "No entry-fields defined", "String is too long", "Invalid box type",
      "Window has no border", "No hidden windows", "Window is not hidden",
      "No selectable menu items", "No menu items defined", "No end of menu specified",
      "No menu defined", "No start of menu specified", "No form defined",
      "No start of form specified", "No help defined", "Help stack overflow",
      "Help stack underflow", "DOS error", "No files matched filespec",
      "Invalid tag identifier", "Path invalid or not found", "Entry-form already defined",
      "Form-stack overflow", "Form-stack underflow", "No help-file found",
      "Too many entry-fields", "Too many menu-items", "Not enough entry-fields",
      "No enabled entry-field", "Not enough menu items"};
  // The position in the list is the code. This check keeps the loop below inside the array when a
  // code is added.
  static_assert(sizeof expected / sizeof expected[0] == scr::kLastCode + 1);
  for (int c = 0; c <= scr::kLastCode; ++c) EXPECT_STREQ(scr::errorMessage(c), expected[c]) << c;
  // One past the last code, and below the first, the lookup must fall back to a fixed text.
  EXPECT_STREQ(scr::errorMessage(36), "Unknown error");
  EXPECT_STREQ(scr::errorMessage(-1), "Unknown error");
}

}  // namespace
