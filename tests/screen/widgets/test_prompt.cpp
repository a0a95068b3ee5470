/*
 * Runs the one-line prompt against a headless screen, where a picture string holds a quoted
 * question followed by the field's positions. Each test starts a HeadlessScreen, opens a window
 * and queues keys before the call, because the prompt does not return until a key such as Enter or
 * Esc ends it. What is drawn meanwhile is captured by a whenIdle callback, which runs inside the
 * call once the queued keys are used up and then supplies the keys that finish it. The tests then
 * check the return code and the caller's buffer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/look.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/prompt.h"
#include "widget_harness.h"

namespace {

using kvtest::HeadlessScreen;
using kvtest::textAt;
namespace key = scr::key;

// The question takes 16 columns and the field 50, so the prompt needs 66 of the window's 69 inside
// columns and fits only from inside columns 0 to 3.
const std::string kTitlePicture = "'Title for news: '" + std::string(50, '*');

// The title window: rows 4-6, columns 5-75; its interior row is screen row 5
// from column 6.
void openTitleWindow() {
  scr::WindowLayout w;
  w.rect = scr::Rect{4, 5, 6, 75};
  w.box = 3;
  w.border = 0x71;
  w.attr = 0x1F;
  // A failure here returns from this helper only; the calling test would go on without its window.
  ASSERT_EQ(scr::openWindow(w), scr::kOk);
}

// `before` is copied with strcpy into a 51-byte buffer, so it may hold at most 50 characters.
struct PromptCase {
  const char* name;
  const char* before;
  scr::PromptStart start;
  std::vector<uint16_t> keys;
  int code;
  const char* after;
};

// The tail carries keys that are no characters, such as Enter; with an empty `s` the script is the
// tail alone.
std::vector<uint16_t> typed(const char* s, std::vector<uint16_t> tail) {
  std::vector<uint16_t> k;
  for (const char* p = s; *p; ++p) k.push_back(key::forChar(static_cast<uint8_t>(*p)));
  k.insert(k.end(), tail.begin(), tail.end());
  return k;
}

TEST(Prompt, KeysAndResults) {
  const PromptCase cases[] = {
      {"typed title", "", scr::PromptStart::Empty, typed("Board news", {key::Enter}), scr::kOk, "Board news"},
      {"empty title accepted", "", scr::PromptStart::Empty, {key::Enter}, scr::kOk, ""},
      {"empty start drops the old text", "Old", scr::PromptStart::Empty, {key::Enter}, scr::kOk, ""},
      {"Esc keeps the buffer", "Old", scr::PromptStart::Empty, typed("New", {key::Esc}), scr::kEscape, "Old"},
      {"edit the present title", "Old title", scr::PromptStart::Present, typed("", {key::End, key::forChar('!'), key::Enter}), scr::kOk, "Old title!"},
      {"present title kept on Enter", "Old title", scr::PromptStart::Present, {key::Enter}, scr::kOk, "Old title"},
      {"Esc after editing", "Old", scr::PromptStart::Present, typed("", {key::End, key::Backspace, key::Esc}), scr::kEscape, "Old"},
      {"Tab and Down do not complete", "", scr::PromptStart::Empty, typed("a", {key::Tab, key::Down, key::ShiftTab, key::forChar('b'), key::Enter}), scr::kOk, "ab"},
      {"Ctrl-Enter completes", "", scr::PromptStart::Empty, typed("x", {key::CtrlEnter}), scr::kOk, "x"},
      // The cursor stops on the last position, where typing overwrites.
      {"field width limits the text", "", scr::PromptStart::Empty, typed("0123456789012345678901234567890123456789012345678901234", {key::Enter}), scr::kOk, "01234567890123456789012345678901234567890123456789"},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    openTitleWindow();
    std::array<char, 51> title{};
    std::strcpy(title.data(), c.before);
    for (uint16_t k : c.keys) hs.backend.addKey(k);
    EXPECT_EQ(scr::runPrompt(kTitlePicture, title.data(), title.size(), c.start), c.code);
    EXPECT_STREQ(title.data(), c.after);
  }
}

TEST(Prompt, QuestionAtTheCursorInLabelColourFieldAfterIt) {
  HeadlessScreen hs;
  openTitleWindow();
  std::array<char, 51> title{};
  std::strcpy(title.data(), "Present");
  std::string question, field;
  uint8_t qAttr = 0, fAttr = 0;
  int cursorCol = -1;
  // The cells are only copied here and compared after the call. Column 22 is 6 plus the 16 of the
  // question, and 22 + 49 is the field's last cell, blank but still in the field colour.
  hs.whenIdle(
      [&] {
        question = textAt(5, 6, 16);
        field = textAt(5, 22, 8);
        qAttr = kvtest::attrAt(5, 6);
        fAttr = kvtest::attrAt(5, 22 + 49);
        cursorCol = scr::screen().cursorCol();
      },
      {key::Enter});
  ASSERT_EQ(scr::runPrompt(kTitlePicture, title.data(), title.size(), scr::PromptStart::Present), scr::kOk);
  EXPECT_EQ(question, "Title for news: ");
  EXPECT_EQ(field, "Present ");
  EXPECT_EQ(qAttr, scr::look::formLabel);
  EXPECT_EQ(fAttr, scr::look::formActiveField);
  EXPECT_EQ(cursorCol, 22);
}

TEST(Prompt, StartsWhereTheCursorStands) {
  HeadlessScreen hs;
  openTitleWindow();
  // Counted from the window's inside corner: row 0, column 10 is screen row 5, column 16.
  ASSERT_EQ(scr::setCursorIn(0, 10), scr::kOk);
  std::array<char, 6> buf{};
  std::string shown;
  hs.whenIdle([&] { shown = textAt(5, 16, 6); }, {key::forChar('7'), key::Enter});
  ASSERT_EQ(scr::runPrompt("'No: '#####", buf.data(), buf.size()), scr::kOk);
  EXPECT_EQ(shown, "No:   ");
  EXPECT_STREQ(buf.data(), "7");
}

TEST(Prompt, CursorLeftWhereThePromptCannotFitMeansTheFirstPosition) {
  // From (5, 30) the 66 columns would run past the inside edge at 74; (12, 6) lies below the
  // window, (0, 0) above it, and (5, 4) left of its border.
  const std::pair<int, int> stale[] = {{5, 30}, {12, 6}, {0, 0}, {5, 4}};
  for (const auto& [row, col] : stale) {
    SCOPED_TRACE(::testing::Message() << row << "," << col);
    HeadlessScreen hs;
    openTitleWindow();
    scr::setCursor(row, col);
    std::array<char, 51> title{};
    std::string question;
    hs.whenIdle([&] { question = textAt(5, 6, 16); }, {key::forChar('x'), key::Enter});
    ASSERT_EQ(scr::runPrompt(kTitlePicture, title.data(), title.size(), scr::PromptStart::Empty), scr::kOk);
    EXPECT_EQ(question, "Title for news: ");
    EXPECT_STREQ(title.data(), "x");
  }
}

TEST(Prompt, AtAGivenPosition) {
  HeadlessScreen hs;
  openTitleWindow();
  scr::setCursor(5, 40);
  std::array<char, 6> buf{};
  std::string shown;
  hs.whenIdle([&] { shown = textAt(5, 8, 4); }, {key::forChar('4'), key::forChar('2'), key::Enter});
  ASSERT_EQ(scr::runPromptAt(0, 2, "'N: '#####", buf.data(), buf.size()), scr::kOk);
  EXPECT_EQ(shown, "N:  ");
  EXPECT_STREQ(buf.data(), "42");
  // 62 + 3 for the question + 5 for the field makes 70, one more than the 69 inside columns.
  EXPECT_EQ(scr::runPromptAt(0, 62, "'N: '#####", buf.data(), buf.size()), scr::kTooLong);
}

TEST(Prompt, RefusesWhatCannotWork) {
  HeadlessScreen hs;
  std::array<char, 51> title{};
  EXPECT_EQ(scr::runPrompt(kTitlePicture, title.data(), title.size()), scr::kNoWindow);
  openTitleWindow();
  // 50 positions need 51 bytes, as the closing NUL counts too.
  EXPECT_EQ(scr::runPrompt(kTitlePicture, title.data(), 50), scr::kTooLong);
  EXPECT_EQ(scr::runPrompt("'Title", title.data(), title.size()), scr::kBadFormat);
  std::array<char, 70> wide{};
  // 10 + 60 columns is one too many for the window, while the 66 of the last call fit; the 70-byte
  // buffer is large enough for both.
  EXPECT_EQ(scr::runPrompt("'Too wide: '" + std::string(60, '*'), wide.data(), wide.size()), scr::kTooLong);
  // The key goes in first: the order in which a call's arguments are
  // evaluated is the compiler's to choose.
  hs.backend.addKey(scr::key::Enter);
  EXPECT_EQ(scr::runPrompt("'Fits: '" + std::string(60, '*'), wide.data(), wide.size()), scr::kOk);
}

}  // namespace
