/*
 * Runs the yes/no box on a headless screen: askYesNo opens its own window, waits for a deciding
 * key, stores the answer through the pointer and closes the window again. The return code only
 * says whether the question could be put; the answer comes back separately. Since the window is
 * gone on return, its looks are checked either from a whenIdle callback while it waits or from the
 * last frame the backend received.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/look.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/yesno.h"
#include "widget_harness.h"

namespace {

using kvtest::HeadlessScreen;
using kvtest::textAt;
namespace key = scr::key;

// `keys` must not be empty: the trace message reads its first element.
struct AnswerCase {
  std::vector<uint16_t> keys;
  bool defaultYes;
  bool yes;
};

// Enter takes the default, Esc means no even where the default is yes, and other keys, Ctrl-Y and
// Alt-N among them, are passed over until one decides.
TEST(YesNo, AnswersByKey) {
  const AnswerCase cases[] = {
      {{key::Enter}, false, false},
      {{key::Enter}, true, true},
      {{key::forChar('y')}, false, true},
      {{key::forChar('Y')}, false, true},
      {{key::forChar('n')}, true, false},
      {{key::forChar('N')}, true, false},
      {{key::Esc}, true, false},
      {{key::forChar('x'), key::Down, key::forChar('q'), key::forChar('y')}, false, true},
      {{key::ctrl('y'), key::alt('n'), key::Enter}, true, true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first key " << c.keys[0] << " default " << c.defaultYes);
    HeadlessScreen hs;
    for (uint16_t k : c.keys) hs.backend.addKey(k);
    // Starts as the wrong answer, so the case passes only if the call really stores one.
    bool yes = !c.yes;
    ASSERT_EQ(scr::askYesNo("Delete this record (Enter=N)?", c.defaultYes, &yes), scr::kOk);
    EXPECT_EQ(yes, c.yes);
    // An empty queue shows that the ignored keys were read and that the last key was the one that
    // decided.
    EXPECT_EQ(hs.backend.pendingKeys(), 0u);
  }
}

// The answer letter goes out with the last frame before the window closes.
TEST(YesNo, AnswerLetterShownAfterTheQuestion) {
  struct LetterCase {
    uint16_t k;
    bool defaultYes;
    char letter;
  };
  const LetterCase cases[] = {{key::forChar('y'), false, 'Y'}, {key::forChar('n'), true, 'N'},
                              {key::Enter, true, 'Y'},         {key::Enter, false, 'N'},
                              {key::Esc, true, 'N'}};
  const std::string question = "Sure?";
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.k << " default " << c.defaultYes);
    HeadlessScreen hs;
    hs.backend.addKey(c.k);
    bool yes = false;
    ASSERT_EQ(scr::askYesNo(question, c.defaultYes, &yes), scr::kOk);
    // Left border at 22, then a blank, the question and another blank: for "Sure?" that is 22 + 1
    // + 1 + 5 + 1 = 30.
    const int col = 22 + 1 + 1 + static_cast<int>(question.size()) + 1;
    EXPECT_EQ(hs.backend.rowText(12).substr(23, question.size() + 1), " " + question);
    EXPECT_EQ(hs.backend.charAt(12, col), static_cast<uint8_t>(c.letter));
    EXPECT_EQ(hs.backend.attrAt(12, col), scr::look::formLabel);
  }
}

TEST(YesNo, WindowCentredWithQuestionAndClosedAfterwards) {
  HeadlessScreen hs;
  // Lies under the coming window, so that the last check can tell whether closing brings the
  // covered cells back.
  scr::screen().putText(12, 30, "below", 0x07);
  std::string top, middle, bottom;
  uint8_t border = 0, label = 0, inside = 0;
  hs.whenIdle(
      [&] {
        top = textAt(11, 22, 36);
        middle = textAt(12, 22, 36);
        bottom = textAt(13, 22, 36);
        border = kvtest::attrAt(11, 22);
        label = kvtest::attrAt(12, 24);
        inside = kvtest::attrAt(12, 56);
      },
      {key::forChar('n')});
  bool yes = true;
  ASSERT_EQ(scr::askYesNo("Delete this record (Enter=N)?", false, &yes), scr::kOk);
  EXPECT_FALSE(yes);
  EXPECT_EQ(top, "\xD5" + std::string(34, '\xCD') + "\xB8");
  // 34 inside columns: one blank, the 29 characters of the question and four more blanks, the
  // second of them kept for the answer letter.
  EXPECT_EQ(middle, "\xB3 Delete this record (Enter=N)?    \xB3");
  EXPECT_EQ(bottom, "\xD4" + std::string(34, '\xCD') + "\xBE");
  EXPECT_EQ(border, 0x71);
  EXPECT_EQ(label, 0x1E);
  EXPECT_EQ(inside, 0x1F);
  EXPECT_EQ(scr::windowCount(), 0);
  EXPECT_EQ(textAt(12, 30, 5), "below");
}

TEST(YesNo, CentredOnATallerScreen) {
  HeadlessScreen hs(50);
  std::string corner;
  // The division drops the half: 47 / 2 gives row 23, as 22 / 2 gives row 11 on 25 rows.
  hs.whenIdle([&] { corner = textAt(23, 22, 1); }, {key::Enter});
  bool yes = false;
  ASSERT_EQ(scr::askYesNo("Sure?", true, &yes), scr::kOk);
  EXPECT_TRUE(yes);
  EXPECT_EQ(corner, "\xD5");  // (50 - 2 - 1) / 2
}

TEST(YesNo, QuestionTooLongForTheScreen) {
  HeadlessScreen hs;
  bool yes = true;
  // One character more than the longest question accepted in the next test. No key is queued yet,
  // so the refusal must come without waiting for one.
  EXPECT_EQ(scr::askYesNo(std::string(73, 'q'), true, &yes), scr::kTooLong);
  EXPECT_EQ(scr::windowCount(), 0);
  hs.backend.addKey(key::Enter);
  EXPECT_EQ(scr::askYesNo(std::string(31, 'q'), false, &yes), scr::kOk);
  EXPECT_FALSE(yes);
}

// A longer question widens the window around it, still centred; up to 31
// characters it keeps its 36 columns.
TEST(YesNo, LongerQuestionWidensTheWindow) {
  // `left` and `right` are the border columns. At 72 characters they are 1 and 78, which leaves
  // one free column on each side of an 80-column screen.
  struct Case {
    int length, left, right;
  } cases[] = {{31, 22, 57}, {32, 21, 58}, {52, 11, 68}, {72, 1, 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    HeadlessScreen hs;
    std::string row, question = std::string(static_cast<size_t>(c.length), 'q');
    hs.whenIdle([&] { row = hs.backend.rowText(12); }, {key::forChar('y')});
    bool yes = false;
    ASSERT_EQ(scr::askYesNo(question, false, &yes), scr::kOk);
    EXPECT_TRUE(yes);
    EXPECT_EQ(row.substr(static_cast<size_t>(c.left), 1), "\xB3");
    // The question stays one blank away from the left border at each width, so only the border
    // moves.
    EXPECT_EQ(row.substr(static_cast<size_t>(c.left + 1), question.size() + 1), " " + question);
    EXPECT_EQ(row.substr(static_cast<size_t>(c.right), 1), "\xB3");
  }
}

}  // namespace
