/*
 * Drives the form widget end to end: each test opens a window on a headless screen, adds fields
 * bound to local buffers, queues keys and then calls run, which returns when the form completes,
 * is left with Esc or fails. Field edits stay inside the form until it completes, so the buffers
 * show what was stored, while the screen, cursor and bell are read in idle callbacks to see the
 * state midway. Field definitions come from one helper and are adjusted before addField where a
 * test needs a label, a check, a help number or a hook. The buffers have to live as long as the
 * form that uses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/errorbox.h"
#include "screen/widgets/form.h"
#include "screen/widgets/picklist.h"
#include "widget_harness.h"

namespace {

using kvtest::HeadlessScreen;
using kvtest::textAt;
namespace key = scr::key;

// A form window from row 2 to row 23 over the whole width: its interior
// starts at screen row 3, column 1.
constexpr int kTop = 3, kLeft = 1;

// Needs a HeadlessScreen to exist already. A failed ASSERT leaves only this helper, not the test
// that called it. The tests don't close the window themselves, so it still counts as open after
// run.
void openFormWindow() {
  scr::WindowLayout w;
  w.rect = scr::Rect{2, 0, 23, 79};
  w.box = 3;
  w.border = 0x71;
  w.attr = 0x1F;
  ASSERT_EQ(scr::openWindow(w), scr::kOk);
}

// Backing store for one field. The array starts zeroed and the copy stops one byte short, so the
// text stays terminated even when the start text is too long.
struct Buf {
  std::array<char, 64> b{};
  explicit Buf(const char* s = "") { std::strncpy(b.data(), s, b.size() - 1); }
  std::string str() const { return b.data(); }
};

// The definition keeps a raw pointer into the given buffer, hence the non-const reference: the
// caller's Buf must stay in place while the form is in use.
scr::FieldDef field(int tag, int row, int col, const std::string& pic, Buf& buf, unsigned opts = 0) {
  scr::FieldDef f;
  f.tag = tag;
  f.row = row;
  f.col = col;
  f.picture = pic;
  f.buffer = buf.b.data();
  f.bufferSize = buf.b.size();
  f.options = opts;
  return f;
}

// One field, one run: the start text, the keys and what the buffer must hold after completion.
struct KeyCase {
  const char* name;
  std::string picture;
  unsigned options;
  const char* initial;
  std::vector<uint16_t> keys;  // before the Enter that completes
  const char* stored;
};

std::vector<uint16_t> typed(const std::string& s) {
  std::vector<uint16_t> k;
  // The cast keeps characters above 0x7F, such as the \x82 in one of the names, from turning
  // negative where char is signed.
  for (char c : s) k.push_back(key::forChar(static_cast<uint8_t>(c)));
  return k;
}
// Joins key lists so that a table row can mix special keys with typed text. The left list is taken
// by value and extended, so neither argument is changed.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Form, PictureAndKeyTable) {
  const std::string s39(39, '*');
  // Positions count from 0. Two Rights in "hello" put the cursor on 2, so Backspace takes out the
  // "e" and leaves "hllo". Ctrl-Left from the end of "one two" goes to 4, where X overwrites the
  // "t". In a full five-place field End stops on 4, so "!" replaces the "o". The quoted dash in
  // the last picture is no input place and is not stored.
  const KeyCase cases[] = {
      {"upper list takes p as P", "<APW>", scr::kFieldUpper, "", typed("p"), "P"},
      {"upper list ignores x", "<APW>", scr::kFieldUpper, "A", typed("x"), "A"},
      {"list without upper refuses lower case", "<AID>", 0, "", typed("a"), ""},
      {"mixed case", s39, scr::kFieldMixed | scr::kFieldTrim, "", typed("o'neil bbs"), "O'Neil Bbs"},
      {"mixed case name", s39, scr::kFieldMixed | scr::kFieldTrim, "", typed("sysop jones"), "Sysop Jones"},
      {"mixed case keeps typed capitals", s39, scr::kFieldMixed | scr::kFieldTrim, "", typed("Caf\x82 Nightowl BBS"), "Caf\x82 Nightowl BBS"},
      {"mixed case keeps a capital inside a name", s39, scr::kFieldMixed | scr::kFieldTrim, "", typed("john McDonald"), "John McDonald"},
      {"mixed case on a stored text", s39, scr::kFieldMixed | scr::kFieldTrim, "John McDonald", std::vector<uint16_t>{key::End} + typed(" jr"), "John McDonald Jr"},
      {"right-justify", "%%%%", scr::kFieldRight, "", typed("12"), "  12"},
      {"digits only", "####", 0, "", typed("1a2 3"), "123"},
      {"digit or blank", "%%%%", 0, "", typed("1 2x"), "1 2"},
      {"file name refuses / and ;", "WWWWWWWW", 0, "", typed("a/b;c.d"), "abc.d"},
      {"path takes /", "PPPPPP", 0, "", typed("/tmp/x"), "/tmp/x"},
      {"first character replaces the text", "*****", 0, "hello", typed("x"), "x"},
      {"moving first keeps the text", "*****", 0, "hello", std::vector<uint16_t>{key::Right} + typed("a"), "hallo"},
      {"End stops on a full field's last position", "*****", 0, "hello", std::vector<uint16_t>{key::End} + typed("!"), "hell!"},
      {"End goes after the last character", "*****", 0, "abc", std::vector<uint16_t>{key::End} + typed("d"), "abcd"},
      {"Right stops after the last character", "*****", 0, "ab", {key::Right, key::Right, key::Right, key::Right, key::forChar('c')}, "abc"},
      {"Del", "*****", 0, "hello", {key::Home, key::Del}, "ello"},
      {"Backspace", "*****", 0, "hello", {key::Right, key::Right, key::Backspace}, "hllo"},
      {"Backspace at the start", "*****", 0, "hello", {key::Home, key::Backspace}, "hello"},
      {"overwrite", "*****", 0, "abc", std::vector<uint16_t>{key::Right} + typed("X"), "aXc"},
      {"insert", "*****", 0, "abc", std::vector<uint16_t>{key::Right, key::Ins} + typed("X"), "aXbc"},
      {"insert refused in a full field", "***", 0, "abc", std::vector<uint16_t>{key::Home, key::Ins} + typed("X"), "abc"},
      {"Ins twice is overwrite", "*****", 0, "abc", std::vector<uint16_t>{key::Right, key::Ins, key::Ins} + typed("X"), "aXc"},
      {"Ctrl-U", "*****", 0, "hello", {key::Right, key::Right, key::CtrlU}, "he"},
      {"Ctrl-Backspace", "**********", 0, "one two", {key::End, key::CtrlBackspace}, "one "},
      {"Ctrl-T", "**********", 0, "one two", {key::Home, key::CtrlT}, "two"},
      {"Ctrl-Left", "**********", 0, "one two", std::vector<uint16_t>{key::End, key::CtrlLeft} + typed("X"), "one Xwo"},
      {"Ctrl-Right", "**********", 0, "one two", std::vector<uint16_t>{key::CtrlRight} + typed("X"), "one Xwo"},
      {"Ctrl-R", "*****", 0, "abc", typed("zz") + std::vector<uint16_t>{key::CtrlR}, "abc"},
      {"trim", "******", scr::kFieldTrim, "", typed("ab  "), "ab"},
      {"no trim keeps blanks", "******", 0, "", typed("ab  "), "ab  "},
      {"upper shows and stores upper", "*****", scr::kFieldUpper, "", typed("ab1c"), "AB1C"},
      {"upper applied to an edited start text", "*****", scr::kFieldUpper, "abc", std::vector<uint16_t>{key::End} + typed("d"), "ABCD"},
      {"mixed after deleting a blank", "**********", scr::kFieldMixed, "", typed("ab cd") + std::vector<uint16_t>{key::Home, key::Right, key::Right, key::Del}, "AbCd"},
      {"literal positions", "##'-'##", 0, "", typed("1234"), "1234"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    openFormWindow();
    Buf buf(c.initial);
    scr::Form form;
    ASSERT_EQ(form.addField(field(1, 0, 5, c.picture, buf, c.options)), scr::kOk);
    for (uint16_t k : c.keys) hs.backend.addKey(k);
    // The only field is also the last one, so Enter completes the form instead of moving on.
    hs.backend.addKey(key::Enter);
    int tag = 0;
    ASSERT_EQ(form.run(1, &tag), scr::kOk);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(buf.str(), c.stored);
  }
}

// Typing on in a full field rings the bell and keeps what it holds, in
// either mode; moving back into the field and typing writes again.
TEST(Form, FullFieldRingsAndKeepsItsText) {
  // The field has ten places, and each refused character rings once: 17 typed characters give 7
  // beeps, 12 in insert mode give 2. After eleven characters Left goes to place 8, so Z replaces
  // the "i" and the "j" after it stays.
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    const char* stored;
    int beeps;
  } cases[] = {
      {"overwrite: typed past the end", typed("|15Press a key|07"), "|15Press a", 7},
      {"insert: typed past the end", std::vector<uint16_t>{key::Ins} + typed("abcdefghijkl"), "abcdefghij", 2},
      {"left moves off the last place, and typing writes again",
       typed("abcdefghijk") + std::vector<uint16_t>{key::Left} + typed("Z"), "abcdefghZj", 1},
      {"a full stored text is typed over from the start", typed("xyz"), "xyz", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    openFormWindow();
    // The start text depends on the word "stored" in the case's name, so renaming a case can
    // change what it tests.
    Buf buf(std::string(c.name).find("stored") != std::string::npos ? "0123456789" : "");
    scr::Form form;
    ASSERT_EQ(form.addField(field(1, 0, 5, "**********", buf, 0)), scr::kOk);
    for (uint16_t k : c.keys) hs.backend.addKey(k);
    hs.backend.addKey(key::Enter);
    ASSERT_EQ(form.run(1), scr::kOk);
    EXPECT_EQ(buf.str(), c.stored);
    EXPECT_EQ(hs.backend.beeps(), c.beeps);
  }
}

TEST(Form, RightJustifiedFieldShowsBlanksOnceLeft) {
  HeadlessScreen hs;
  openFormWindow();
  Buf num, other;
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 10, "%%%%", num, scr::kFieldRight)), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 10, "*****", other)), scr::kOk);
  std::string shown;
  hs.backend.type("12");
  hs.backend.addKey(key::Tab);
  // The callback runs once the Tab has been handled. The cursor is then in field 2, and field 1
  // must already show its digits moved to the right.
  hs.whenIdle([&] { shown = textAt(kTop, kLeft + 10, 4); }, {key::CtrlEnter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(shown, "  12");
  EXPECT_EQ(num.str(), "  12");
}

TEST(Form, FieldColoursFollowTheCursor) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a("aa"), b("bb"), c("cc");
  scr::Form form;
  // Labels have their own place in the window, apart from the field: row 0, column 20 is screen
  // row 3, column 21.
  auto fa = field(1, 0, 0, "***", a);
  fa.label = "One.";
  fa.labelRow = 0;
  fa.labelCol = 20;
  ASSERT_EQ(form.addField(fa), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 0, "***", b)), scr::kOk);
  ASSERT_EQ(form.addField(field(3, 2, 0, "***", c, scr::kFieldDisplay)), scr::kOk);
  std::array<uint8_t, 3> attrs{};
  std::string label;
  hs.whenIdle(
      [&] {
        for (int i = 0; i < 3; ++i) attrs[static_cast<std::size_t>(i)] = kvtest::attrAt(kTop + i, kLeft);
        label = textAt(kTop, kLeft + 20, 4);
      },
      {key::Esc});
  // Starting in field 2 makes that one active, leaves field 1 in the normal colour and shows the
  // display-only field 3 as protected.
  EXPECT_EQ(form.run(2), scr::kEscape);
  EXPECT_EQ(attrs[0], scr::look::formField);
  EXPECT_EQ(attrs[1], scr::look::formActiveField);
  EXPECT_EQ(attrs[2], scr::look::formProtectedField);
  EXPECT_EQ(label, "One.");
  // Can be read after run because the window with the label in it is still open.
  EXPECT_EQ(kvtest::attrAt(kTop, kLeft + 20), scr::look::formLabel);
}

TEST(Form, EscLeavesEveryBufferUnchangedAfterEdits) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a("alpha"), b("beta"), c("");
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "**********", a, scr::kFieldMixed)), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 0, "**********", b, scr::kFieldTrim)), scr::kOk);
  ASSERT_EQ(form.addField(field(3, 2, 0, "%%%%", c, scr::kFieldRight | scr::kFieldRequired)), scr::kOk);
  hs.backend.type("new a");
  hs.backend.addKey(key::Tab);
  hs.backend.type("new b");
  hs.backend.addKey(key::Tab);
  // Completion fails on the blank required field; nothing may be stored.
  hs.backend.addKey(key::CtrlEnter);
  // Reached only because the completion before it was refused. Clearing is one more edit that Esc
  // has to throw away.
  hs.backend.addKey(key::CtrlY);
  hs.backend.addKey(key::Esc);
  EXPECT_EQ(form.run(1), scr::kEscape);
  // Fields 1 and 2 were edited and left with Tab, so this also shows that leaving a field does not
  // write its buffer.
  EXPECT_EQ(a.str(), "alpha");
  EXPECT_EQ(b.str(), "beta");
  EXPECT_EQ(c.str(), "");
}

TEST(Form, BlankRequiredFieldBlocksCompletionAndTakesTheCursor) {
  HeadlessScreen hs;
  openFormWindow();
  Buf num, name;
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 14, "%%%%", num, scr::kFieldRequired | scr::kFieldRight)), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 2, 30, "**********", name)), scr::kOk);
  hs.backend.addKey(key::Tab);
  hs.backend.type("General");
  hs.backend.addKey(key::Enter);  // last field: completes, but Conference No. is blank
  // No screen position is negative, so -1 can't pass for a cursor that was really read.
  int cursorRow = -1, cursorCol = -1;
  std::string storedMeanwhile;
  hs.whenIdle(
      [&] {
        cursorRow = scr::screen().cursorRow();
        cursorCol = scr::screen().cursorCol();
        storedMeanwhile = name.str();
      },
      {key::forChar('7'), key::CtrlEnter});
  int tag = 0;
  ASSERT_EQ(form.run(1, &tag), scr::kOk);
  EXPECT_EQ(cursorRow, kTop + 0);
  EXPECT_EQ(cursorCol, kLeft + 14);
  // Field 2 was filled in and left, yet its buffer was still empty while the form waited: storing
  // happens for all fields together at completion.
  EXPECT_EQ(storedMeanwhile, "");
  // The tag is that of the field where the form completed. The refusal had moved the cursor from
  // field 2 back to field 1.
  EXPECT_EQ(tag, 1);
  EXPECT_EQ(num.str(), "   7");
  EXPECT_EQ(name.str(), "General");
}

TEST(Form, RejectingCheckKeepsTheCursorAndBlocksCompletion) {
  HeadlessScreen hs;
  openFormWindow();
  Buf fmt("1"), after("x");
  int checks = 0;
  scr::Form form;
  auto f = field(1, 0, 3, "#", fmt);
  // The check gets the field's text and returns 0 to accept it; anything else keeps the cursor in
  // the field and stops completion.
  f.check = [&](std::string& t) {
    ++checks;
    return (t == "1" || t == "2" || t == "3") ? 0 : 1;
  };
  ASSERT_EQ(form.addField(f), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 3, "***", after)), scr::kOk);
  hs.backend.type("4");
  hs.backend.addKey(key::Tab);  // rejected: stays
  hs.backend.type("z");         // typed into the same field: not a digit, ignored
  hs.backend.addKey(key::CtrlEnter);  // rejected again
  int row = -1, col = -1;
  // The cursor is back on the field's single place, so the "2" typed next overwrites the rejected
  // "4" and Tab can leave.
  hs.whenIdle([&] { row = scr::screen().cursorRow(), col = scr::screen().cursorCol(); },
              {key::forChar('2'), key::Tab, key::forChar('q'), key::CtrlEnter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(row, kTop);
  EXPECT_EQ(col, kLeft + 3);
  EXPECT_EQ(fmt.str(), "2");
  EXPECT_EQ(after.str(), "q");
  // Two rejections and one acceptance make three calls at least. The form may check a field again
  // at completion, so the count has no upper limit here.
  EXPECT_GE(checks, 3);
}

TEST(Form, CheckMayRewriteTheStoredText) {
  HeadlessScreen hs;
  openFormWindow();
  Buf path;
  scr::Form form;
  auto f = field(1, 0, 0, std::string(20, 'P'), path, scr::kFieldTrim);
  // The check works on the text itself, and what it leaves there is stored. Blanks go first, as a
  // slash in front of padding would otherwise not be the last character. One slash is removed, so
  // "/tmp/news/" becomes "/tmp/news" and a lone "/" would become empty.
  f.check = [](std::string& t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty() && t.back() == '/') t.pop_back();
    return 0;
  };
  ASSERT_EQ(form.addField(f), scr::kOk);
  hs.backend.type("/tmp/news/");
  hs.backend.addKey(key::Enter);
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(path.str(), "/tmp/news");
}

TEST(Form, ErrorBoxOfAFieldOnRow22OpensFourRowsAbove) {
  HeadlessScreen hs;
  openFormWindow();
  Buf v;
  scr::Form form;
  // Inner row 19 plus the interior's start at 3 gives 22, a row for which the box opens above the
  // cursor instead of below it.
  auto f = field(1, 19, 10, "###", v);  // screen row 22
  f.check = [](std::string&) {
    scr::showError("Valid entries are 1 - 3");
    return 1;
  };
  ASSERT_EQ(form.addField(f), scr::kOk);
  hs.backend.type("9");
  hs.backend.addKey(key::Enter);
  std::string title;
  // The first Esc closes the error box, the second one leaves the form. The 30 columns read cover
  // the whole box, which is 27 wide for this message of 23 characters.
  hs.whenIdle([&] { title = textAt(18, 11, 30); }, {key::Esc, key::Esc});
  EXPECT_EQ(form.run(1), scr::kEscape);
  // Box rows 18-20, columns 11 to 11 + 23 + 3.
  EXPECT_NE(title.find("[ Error ]"), std::string::npos) << title;
  EXPECT_EQ(v.str(), "");
}

TEST(Form, CommandKeysEndTheFormAfterChecks) {
  const uint16_t keys[] = {key::F10, key::PgDn, key::PgUp, key::F2, key::F3, key::CtrlM,
                           key::CtrlE, key::AltC, key::CtrlPgDn, key::CtrlH};
  for (uint16_t k : keys) {
    SCOPED_TRACE(k);
    HeadlessScreen hs;
    openFormWindow();
    Buf a, b;
    // A value that none of the listed keys has, so the comparison below can't pass unless run
    // writes the output.
    uint16_t cmd = 0xFFFF;
    scr::Form form;
    form.setCommandKeys(scr::standardCommandKeys(), &cmd);
    ASSERT_EQ(form.addField(field(1, 0, 0, "****", a)), scr::kOk);
    ASSERT_EQ(form.addField(field(2, 1, 0, "****", b)), scr::kOk);
    hs.backend.type("ab");
    hs.backend.addKey(k);
    int tag = 0;
    ASSERT_EQ(form.run(1, &tag), scr::kOk);
    EXPECT_EQ(cmd, k);
    // Field 2 exists but is not reached: the key completes the form from where the cursor is, and
    // the typed text is stored as with Enter.
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(a.str(), "ab");
  }
}

// The command keys by their keyboard codes: each one ends the form and is
// stored; the keys beside them (Backspace, Enter, Alt-X, Ctrl-A, Shift-F1)
// only edit or move or are ignored.
TEST(Form, CommandKeysByCode) {
  // A raw key code and whether it has to end the form.
  struct CodeCase {
    uint16_t code;
    bool ends;
  };
  const CodeCase cases[] = {
      {0x1205, true}, {0x1F13, true}, {0x2004, true}, {0x2207, true}, {0x2308, true},
      {0x2E00, true}, {0x320D, true}, {0x3B00, true}, {0x3C00, true}, {0x3D00, true},
      {0x3E00, true}, {0x3F00, true}, {0x4000, true}, {0x4100, true}, {0x4200, true},
      {0x4300, true}, {0x4400, true}, {0x8500, true}, {0x8600, true}, {0x4900, true},
      {0x5100, true}, {0x8400, true}, {0x7600, true}, {0x0E08, false}, {0x2D00, false},
      {0x1E01, false}, {0x5400, false},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.code);
    HeadlessScreen hs;
    openFormWindow();
    Buf a, b;
    uint16_t cmd = 0xFFFF;
    scr::Form form;
    form.setCommandKeys(scr::standardCommandKeys(), &cmd);
    ASSERT_EQ(form.addField(field(1, 0, 0, "****", a)), scr::kOk);
    ASSERT_EQ(form.addField(field(2, 1, 0, "****", b)), scr::kOk);
    hs.backend.type("ab");
    hs.backend.addKey(c.code);
    // When the key did not end the form, Ctrl-Enter does.
    hs.backend.addKey(key::CtrlEnter);
    ASSERT_EQ(form.run(1), scr::kOk);
    // The start value 0xFFFF must be gone in both outcomes: the key's code if it ended the form, 0
    // if Ctrl-Enter did.
    EXPECT_EQ(cmd, c.ends ? c.code : 0);
    // One key left means the tested key ended the form and Ctrl-Enter was never read; none left
    // means Ctrl-Enter was needed.
    EXPECT_EQ(hs.backend.pendingKeys(), c.ends ? 1u : 0u);
    // Checks the list itself as well: a command key is in it exactly once, the others not at all.
    EXPECT_EQ(std::count(scr::standardCommandKeys().begin(), scr::standardCommandKeys().end(), c.code),
              c.ends ? 1 : 0);
  }
}

TEST(Form, CommandKeyWaitsForAFailingCheck) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, b;
  uint16_t cmd = 0;
  scr::Form form;
  form.setCommandKeys(scr::standardCommandKeys(), &cmd);
  auto f = field(1, 0, 0, "####", a);
  f.check = [](std::string& t) { return t == "13" ? 1 : 0; };
  ASSERT_EQ(form.addField(f), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 0, "****", b)), scr::kOk);
  hs.backend.type("13");
  hs.backend.addKey(key::F10);  // check rejects: the form goes on
  uint16_t cmdMeanwhile = 1;
  // End and Backspace turn the rejected "13" into "1", which the check accepts, so Tab can leave
  // the field. The variable starts at 1 so that reading 0 proves that F10 was not reported.
  hs.whenIdle([&] { cmdMeanwhile = cmd; }, {key::End, key::Backspace, key::Tab, key::Enter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(cmdMeanwhile, 0);
  EXPECT_EQ(cmd, 0);  // completed by Enter in the last field
  EXPECT_EQ(a.str(), "1");
}

TEST(Form, EnterMovesOnWhileCommandKeysAreActive) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, b;
  uint16_t cmd = 0;
  scr::Form form;
  form.setCommandKeys(scr::standardCommandKeys(), &cmd);
  ASSERT_EQ(form.addField(field(1, 0, 0, "****", a)), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 0, "****", b)), scr::kOk);
  // In the first field Enter only moves on; the second Enter, in the last field, completes the
  // form. Neither is reported as a command key.
  hs.backend.addKey(key::Enter);
  hs.backend.type("x");
  hs.backend.addKey(key::Enter);
  int tag = 0;
  ASSERT_EQ(form.run(1, &tag), scr::kOk);
  EXPECT_EQ(cmd, 0);
  EXPECT_EQ(tag, 2);
  EXPECT_EQ(b.str(), "x");
  EXPECT_EQ(a.str(), "");
}

// The conference screen's layout: which field Up/Down reach by position.
struct PosCase {
  int startTag;
  uint16_t k;
  int reachedTag;  // 0: the form completed
};

TEST(Form, UpDownByScreenPosition) {
  // From field 2 at column 36, Down reaches field 3, which spans columns 15 to 43. From field 8 at
  // column 58, Up reaches field 5, which spans 15 to 64. Up from field 3 picks field 1, which
  // starts in the same column, rather than field 2. With nothing above or below, the form
  // completes.
  const PosCase cases[] = {
      {7, key::Up, 5}, {5, key::Up, 3}, {8, key::Up, 5}, {2, key::Down, 3},
      {1, key::Down, 3}, {3, key::Down, 5}, {5, key::Down, 6}, {1, key::Up, 0},
      {6, key::Down, 0}, {3, key::Up, 1},
  };
  for (const PosCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.startTag << " key " << c.k);
    HeadlessScreen hs;
    openFormWindow();
    std::array<Buf, 8> b;
    scr::Form form;
    form.setUpDownByPosition(true);
    ASSERT_EQ(form.addField(field(1, 0, 15, "****", b[0])), scr::kOk);
    ASSERT_EQ(form.addField(field(2, 0, 36, std::string(29, '*'), b[1])), scr::kOk);
    ASSERT_EQ(form.addField(field(3, 1, 15, std::string(29, '*'), b[2])), scr::kOk);
    // Display-only, so the cursor never stops here, though it lies between fields 2 and 5 on the
    // screen.
    ASSERT_EQ(form.addField(field(4, 1, 58, "****", b[3], scr::kFieldDisplay)), scr::kOk);
    ASSERT_EQ(form.addField(field(5, 2, 15, std::string(50, '*'), b[4])), scr::kOk);
    ASSERT_EQ(form.addField(field(6, 3, 15, "*", b[5])), scr::kOk);
    ASSERT_EQ(form.addField(field(7, 3, 36, "********", b[6])), scr::kOk);
    ASSERT_EQ(form.addField(field(8, 3, 58, "********", b[7])), scr::kOk);
    hs.backend.addKey(c.k);
    // The Z marks the field the cursor reached. If the tested key completes the form, both of
    // these keys stay unread and no buffer holds a Z.
    hs.backend.addKeys({key::forChar('Z'), key::CtrlEnter});
    int tag = -1;
    ASSERT_EQ(form.run(c.startTag, &tag), scr::kOk);
    int reached = 0;
    for (int i = 0; i < 8; ++i)
      if (b[static_cast<std::size_t>(i)].str() == "Z") reached = i + 1;
    EXPECT_EQ(reached, c.reachedTag);
    if (c.reachedTag == 0) {
      // Completing by Up or Down must report the field the key was pressed in.
      EXPECT_EQ(tag, c.startTag);
    }
  }
}

TEST(Form, UpDownInFieldOrderAndCompletionAtTheEnds) {
  // Up or Shift-Tab in the first field completes the form, just as Down or Tab does in the last;
  // Ctrl-Home and Ctrl-End jump to the first and last field and stay in the form.
  const PosCase cases[] = {{1, key::Down, 2}, {2, key::Up, 1}, {1, key::Up, 0}, {3, key::Down, 0},
                           {3, key::ShiftTab, 2}, {1, key::ShiftTab, 0}, {3, key::Tab, 0},
                           {2, key::CtrlHome, 1}, {1, key::CtrlEnd, 3}};
  for (const PosCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.startTag << " key " << c.k);
    HeadlessScreen hs;
    openFormWindow();
    std::array<Buf, 3> b;
    scr::Form form;
    // Field 2 is placed above field 1: order, not position, counts here.
    ASSERT_EQ(form.addField(field(1, 5, 0, "***", b[0])), scr::kOk);
    ASSERT_EQ(form.addField(field(2, 0, 0, "***", b[1])), scr::kOk);
    ASSERT_EQ(form.addField(field(3, 9, 0, "***", b[2])), scr::kOk);
    hs.backend.addKeys({c.k, key::forChar('Z'), key::CtrlEnter});
    ASSERT_EQ(form.run(c.startTag), scr::kOk);
    int reached = 0;
    for (int i = 0; i < 3; ++i)
      if (b[static_cast<std::size_t>(i)].str() == "Z") reached = i + 1;
    EXPECT_EQ(reached, c.reachedTag);
  }
}

TEST(Form, BeforeFieldHookPassesTheCursorOnInTheDirectionItCame) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, codes("A"), c;
  std::vector<scr::Arrival> arrivals;
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "***", a)), scr::kOk);
  auto f = field(2, 1, 0, "<APW>", codes, scr::kFieldUpper);
  // The hook runs when the cursor arrives. It sets the text, marks the field as changed and asks
  // the form to move on, so the cursor never rests in this field. The form has to remember the
  // direction: going on forward after a Shift-Tab would make field 1 unreachable from field 3.
  f.beforeField = [&](scr::FieldHookContext& ctx) {
    arrivals.push_back(ctx.arrival());
    ctx.setText("W");
    ctx.markChanged();
    ctx.passOn();
    return scr::kOk;
  };
  ASSERT_EQ(form.addField(f), scr::kOk);
  ASSERT_EQ(form.addField(field(3, 2, 0, "***", c)), scr::kOk);
  hs.backend.addKey(key::Tab);         // into Codes: the hook passes on to field 3
  hs.backend.type("c");
  hs.backend.addKey(key::ShiftTab);    // back into Codes: passed on to field 1
  hs.backend.type("a");
  hs.backend.addKey(key::CtrlEnter);
  ASSERT_EQ(form.run(1), scr::kOk);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[0], scr::Arrival::Forward);
  EXPECT_EQ(arrivals[1], scr::Arrival::Backward);
  EXPECT_EQ(a.str(), "a");
  EXPECT_EQ(c.str(), "c");
  // The text set by the hook is stored at completion like typed text, though no key was ever typed
  // in this field.
  EXPECT_EQ(codes.str(), "W");
}

TEST(Form, PickListHookChoosesOrLeavesTheCursorInTheField) {
  HeadlessScreen hs;
  openFormWindow();
  Buf name, codes("A"), more;
  std::vector<uint16_t> helpSeen;
  // Records the category in force at the moment F1 is pressed, not the number in the field's
  // definition.
  scr::setHelpHook([&] { helpSeen.push_back(scr::helpCategory()); });
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "*****", name)), scr::kOk);
  auto f = field(2, 1, 0, "<APW>", codes, scr::kFieldUpper);
  // Must be in force before the hook runs, since F1 is pressed while the list is open.
  f.help = 102;
  // Opens a list over the form. A choice fills the field and passes the cursor on. The casts keep
  // every return an int like rc, as a lambda's deduced return type has to be the same for all of
  // them.
  f.beforeField = [](scr::FieldHookContext& ctx) {
    static const std::vector<std::string> dialects = {"ANSI", "PCBoard", "Wildcat"};
    scr::PickListLayout layout;
    layout.rect = scr::Rect{11, 20, 15, 32};
    int chosen = -1;
    const int rc = scr::runPickList(layout, dialects, &chosen);
    // Leaving the list is no error: kOk without passOn keeps the cursor in the field for typing,
    // while any other code would end the form.
    if (rc == scr::kEscape) return static_cast<int>(scr::kOk);
    if (rc != scr::kOk) return rc;
    // The field holds one character out of A, P and W, so the first letter of the chosen entry is
    // enough.
    ctx.setText(dialects[static_cast<std::size_t>(chosen)].substr(0, 1));
    ctx.markChanged();
    ctx.passOn();
    return static_cast<int>(scr::kOk);
  };
  ASSERT_EQ(form.addField(f), scr::kOk);
  ASSERT_EQ(form.addField(field(3, 2, 0, "*****", more)), scr::kOk);
  // Tab opens the list through the hook, F1 is answered inside it, Down goes to the second entry
  // and Enter puts "P" into the field.
  hs.backend.addKeys({key::Tab, key::F1, key::Down, key::Enter});  // PCBoard; on to field 3
  hs.backend.type("m");
  // Esc leaves "P" in the field and the cursor on it, so the "w" typed next replaces it and is
  // stored in upper case.
  hs.backend.addKeys({key::ShiftTab, key::Esc});  // the list again, left: cursor stays
  hs.backend.type("w");
  hs.backend.addKey(key::CtrlEnter);
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(codes.str(), "W");
  EXPECT_EQ(more.str(), "m");
  EXPECT_EQ(name.str(), "");
  EXPECT_EQ(helpSeen, std::vector<uint16_t>{102});
  // Only the form's own window is left, so the list closed its window both after a choice and
  // after Esc.
  EXPECT_EQ(scr::windowCount(), 1);
}

TEST(Form, HookThatDoesNothingLeavesTheCursorInItsField) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, codes("A");
  int runs = 0;
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "***", a)), scr::kOk);
  auto f = field(2, 1, 0, "<APW>", codes, scr::kFieldUpper);
  f.beforeField = [&](scr::FieldHookContext&) {
    ++runs;
    return scr::kOk;
  };
  ASSERT_EQ(form.addField(f), scr::kOk);
  hs.backend.addKey(key::Tab);
  hs.backend.type("p");
  hs.backend.addKey(key::Enter);
  ASSERT_EQ(form.run(1), scr::kOk);
  // The hook belongs to the arrival: typing in the field and completing from it must not run it
  // again.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(codes.str(), "P");
}

TEST(Form, HookFailureEndsTheFormWithItsCode) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, b;
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "***", a)), scr::kOk);
  auto f = field(2, 1, 0, "***", b);
  // A code other than kOk from a hook ends run at once and becomes its result.
  f.beforeField = [](scr::FieldHookContext&) { return static_cast<int>(scr::kNoMemory); };
  ASSERT_EQ(form.addField(f), scr::kOk);
  hs.backend.type("x");
  hs.backend.addKey(key::Tab);
  EXPECT_EQ(form.run(1), scr::kNoMemory);
  // The "x" typed before the failure is dropped, just as Esc would drop it.
  EXPECT_EQ(a.str(), "");
}

TEST(Form, CtrlYClearsTheRestOfTheFieldAndEveryFieldAfterIt) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a("first"), b("second"), c("third"), d("fourth");
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "********", a)), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 0, "********", b)), scr::kOk);
  ASSERT_EQ(form.addField(field(3, 2, 0, "********", c)), scr::kOk);
  ASSERT_EQ(form.addField(field(4, 3, 0, "********", d)), scr::kOk);
  // The cursor goes to place 2 of field 2, so Ctrl-Y keeps "se", blanks fields 3 and 4 and does
  // not touch field 1, which lies before the cursor.
  hs.backend.addKeys({key::Tab, key::Right, key::Right, key::CtrlY, key::CtrlEnter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(a.str(), "first");
  EXPECT_EQ(b.str(), "se");
  EXPECT_EQ(c.str(), "");
  EXPECT_EQ(d.str(), "");
}

TEST(Form, DisplayOnlyFieldsAreSkippedAndNeverStored) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, seq("   1"), c;
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "***", a)), scr::kOk);
  ASSERT_EQ(form.addField(field(2, 1, 0, "%%%%", seq, scr::kFieldDisplay)), scr::kOk);
  ASSERT_EQ(form.addField(field(3, 2, 0, "***", c)), scr::kOk);
  // Ctrl-Y in field 1 clears the fields after it but must pass over the display-only one, whose
  // buffer keeps its value. Tab skips that field too, so the 9 lands in field 3.
  hs.backend.addKeys({key::CtrlY, key::Tab, key::forChar('9'), key::CtrlEnter});
  int tag = 0;
  ASSERT_EQ(form.run(2, &tag), scr::kOk);  // cannot start there: starts in field 1
  EXPECT_EQ(tag, 3);
  EXPECT_EQ(seq.str(), "   1");
  EXPECT_EQ(a.str(), "");
  EXPECT_EQ(c.str(), "9");
}

TEST(Form, InsertModeShowsInTheCursorShapeAndStartsAsOverwrite) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a;
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "*****", a)), scr::kOk);
  // Starts as the opposite of what is expected, so a callback that did not run is noticed.
  scr::CursorShape during = scr::CursorShape::Overwrite;
  hs.backend.addKey(key::Ins);
  hs.whenIdle([&] { during = scr::screen().cursorShape(); }, {key::Enter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(during, scr::CursorShape::Insert);
  // A second run starts in overwrite again.
  scr::CursorShape atStart = scr::CursorShape::Insert;
  hs.whenIdle([&] { atStart = scr::screen().cursorShape(); }, {key::Enter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(atStart, scr::CursorShape::Overwrite);
  // The mode belongs to a single run: Ins in the first one must not carry over into the second.
  EXPECT_FALSE(form.insertMode());
}

TEST(Form, F1GoesToTheHelpHookWithTheFieldsCategory) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, b;
  uint16_t cmd = 0;
  std::vector<uint16_t> seen;
  scr::setHelpHook([&] { seen.push_back(scr::helpCategory()); });
  scr::Form form;
  // F1 is pressed with command keys active, yet it must go to the help hook and neither end the
  // form nor be stored as a command.
  form.setCommandKeys(scr::standardCommandKeys(), &cmd);
  auto fa = field(1, 0, 0, "***", a);
  fa.help = 101;
  auto fb = field(2, 1, 0, "***", b);
  fb.help = 103;
  ASSERT_EQ(form.addField(fa), scr::kOk);
  ASSERT_EQ(form.addField(fb), scr::kOk);
  // The same key is pressed once in each field, so the recorded categories show that the number
  // changes with the cursor.
  hs.backend.addKeys({key::F1, key::Tab, key::F1, key::forChar('x'), key::Enter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(seen, (std::vector<uint16_t>{101, 103}));
  EXPECT_EQ(cmd, 0);
  EXPECT_EQ(b.str(), "x");
}

// A field without a help number of its own (a prompt, the export's marks)
// keeps the category the screen had, so F1 there helps with that screen.
TEST(Form, FieldWithoutHelpNumberKeepsTheCategory) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a, b;
  uint16_t cmd = 0;
  std::vector<uint16_t> seen;
  scr::setHelpHook([&] { seen.push_back(scr::helpCategory()); });
  // Set before run; field 1 has no number of its own and must leave this one in force.
  scr::setHelpCategory(4);
  scr::Form form;
  form.setCommandKeys(scr::standardCommandKeys(), &cmd);
  auto fa = field(1, 0, 0, "***", a);
  auto fb = field(2, 1, 0, "***", b);
  fb.help = 103;
  ASSERT_EQ(form.addField(fa), scr::kOk);
  ASSERT_EQ(form.addField(fb), scr::kOk);
  hs.backend.addKeys({key::F1, key::Tab, key::F1, key::Enter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(seen, (std::vector<uint16_t>{4, 103}));
}

TEST(Form, F1WithoutHelpIsACommandKey) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a;
  uint16_t cmd = 0;
  scr::Form form;
  form.setCommandKeys(scr::standardCommandKeys(), &cmd);
  ASSERT_EQ(form.addField(field(1, 0, 0, "***", a)), scr::kOk);
  // With no help hook installed F1 is treated as a command key: it completes the form and is
  // reported, with no other key needed.
  hs.backend.addKey(key::F1);
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(cmd, key::F1);
}

TEST(Form, RunsAgainFromFreshBuffers) {
  HeadlessScreen hs;
  openFormWindow();
  Buf a("one");
  scr::Form form;
  ASSERT_EQ(form.addField(field(1, 0, 0, "*****", a)), scr::kOk);
  hs.backend.addKeys({key::End, key::forChar('!'), key::Enter});
  ASSERT_EQ(form.run(1), scr::kOk);
  ASSERT_EQ(a.str(), "one!");
  // The buffer is changed between the runs, so the second run has to read it again instead of
  // going on with the text it had stored.
  std::strcpy(a.b.data(), "two");
  // Ctrl-R goes back to the text this run started with: "two?" becomes "two", not the "one" of the
  // first run, and the full stop then makes "two.".
  hs.backend.addKeys({key::End, key::forChar('?'), key::CtrlR, key::End, key::forChar('.'), key::Enter});
  ASSERT_EQ(form.run(1), scr::kOk);
  EXPECT_EQ(a.str(), "two.");
}

TEST(Form, RefusesBadDefinitions) {
  HeadlessScreen hs;
  Buf a, b;
  // Three bytes can't hold the four characters of the picture, let alone a terminator.
  std::array<char, 3> small{};
  scr::Form form;
  EXPECT_EQ(form.run(1), scr::kNoFields);
  EXPECT_EQ(form.addField(field(1, 0, 0, "#X", a)), scr::kBadFormat);
  auto f = field(1, 0, 0, "****", a);
  f.buffer = small.data();
  f.bufferSize = small.size();
  EXPECT_EQ(form.addField(f), scr::kTooLong);
  ASSERT_EQ(form.addField(field(1, 0, 0, "****", a)), scr::kOk);
  // The tag must be unique within the form; a different row and buffer do not help.
  EXPECT_EQ(form.addField(field(1, 1, 0, "****", b)), scr::kBadTag);
  // Has to come before the window is opened below, as it tests a form that has a valid field but
  // nowhere to draw it.
  EXPECT_EQ(form.run(1), scr::kNoWindow);
  openFormWindow();
  scr::Form wide;
  // Ten places from column 70 would end at column 79, but the interior has columns 0 to 77. The
  // field is accepted when added and refused by run.
  ASSERT_EQ(wide.addField(field(1, 0, 70, "**********", a)), scr::kOk);
  EXPECT_EQ(wide.run(1), scr::kTooLong);
  scr::Form onlyDisplay;
  ASSERT_EQ(onlyDisplay.addField(field(1, 0, 0, "***", a, scr::kFieldDisplay)), scr::kOk);
  // A display-only field can't take the cursor, so a form with nothing else has no place to start.
  EXPECT_EQ(onlyDisplay.run(1), scr::kNoEnabledField);
}

// A click in a field puts the cursor there, in that field, not past its
// text; typing goes on from there. A click elsewhere changes nothing.
TEST(Form, ClickPutsTheCursorInAField) {
  // A mouse click at a screen position or, with a negative row, a plain key.
  struct Event {
    uint16_t key;
    int row, col;  // < 0: a key
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    const char* first;
    const char* second;
  } cases[] = {
      // Field 1 on screen row 3, field 2 on row 5, both from column 6.
      {"into the second field at its fourth place", {{key::Click, 5, 9, }, {key::forChar('X'), -1, -1}},
       "abcdef", "ghiXkl"},
      {"back into the first after Tab", {{key::Tab, -1, -1}, {key::Click, 3, 6}, {key::forChar('X'), -1, -1}},
       "Xbcdef", "ghijkl"},
      {"past the text: at its end", {{key::Click, 3, 14}, {key::forChar('X'), -1, -1}}, "abcdefX", "ghijkl"},
      // The first key typed into a field just entered replaces its text,
      // as without the clicks.
      {"on a label or beside the fields: nothing", {{key::Click, 3, 2}, {key::Click, 4, 8},
                                                     {key::forChar('X'), -1, -1}}, "X", "ghijkl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    openFormWindow();
    Buf one("abcdef"), two("ghijkl");
    scr::Form form;
    ASSERT_EQ(form.addField(field(1, 0, 5, "**********", one)), scr::kOk);
    ASSERT_EQ(form.addField(field(2, 2, 5, "**********", two)), scr::kOk);
    for (const Event& e : c.events) {
      // Keys and clicks go into the backend in table order, because where a click leaves the
      // cursor decides what the next key does.
      if (e.row >= 0) hs.backend.addMouse(e.key, e.row, e.col);
      else hs.backend.addKey(e.key);
    }
    hs.backend.addKey(key::CtrlEnter);
    ASSERT_EQ(form.run(1), scr::kOk);
    EXPECT_EQ(one.str(), c.first);
    EXPECT_EQ(two.str(), c.second);
  }
}

}  // namespace
