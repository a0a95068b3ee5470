// The terminal's character set: codeset names, the locale the environment
// names, line-drawing letters and stand-ins, and input bytes of
// single-byte codesets.
#include "screen/platform/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screen/core/box.h"
#include "screen/platform/key_decoder.h"
#include "screen/platform/keys.h"

namespace {

TEST(Charset, OfCodesetNames) {
  struct Case {
    const char* name;
    scr::Charset set;
  } cases[] = {
      {"UTF-8", scr::Charset::Utf8},       {"utf8", scr::Charset::Utf8},
      {"IBM437", scr::Charset::Cp437},     {"cp437", scr::Charset::Cp437},
      {"437", scr::Charset::Cp437},        {"ibm-437", scr::Charset::Cp437},
      {"ANSI_X3.4-1968", scr::Charset::Ascii}, {"ISO-8859-1", scr::Charset::Ascii},
      {"", scr::Charset::Ascii},           {"UTF-16", scr::Charset::Ascii},
  };
  for (const Case& c : cases) EXPECT_EQ(scr::charsetOfCodeset(c.name), c.set) << c.name;
}

// Sets the locale variables for one case and puts them back after it.
class LocaleEnv {
 public:
  // A null argument unsets the variable, while an empty string sets it to empty; the cases need
  // both.
  LocaleEnv(const char* all, const char* ctype, const char* lang) {
    for (int i = 0; i < 3; ++i) {
      const char* v = std::getenv(kNames[i]);
      // Copied at once, because the pointer from getenv may not stay valid after the environment
      // is changed.
      saved_[i] = v ? v : "";
      had_[i] = v != nullptr;
    }
    set("LC_ALL", all);
    set("LC_CTYPE", ctype);
    set("LANG", lang);
  }
  ~LocaleEnv() {
    // A variable that was not set before is removed again, not left behind as an empty one.
    for (int i = 0; i < 3; ++i) set(kNames[i], had_[i] ? saved_[i].c_str() : nullptr);
  }

 private:
  static void set(const char* name, const char* value) {
    // The last argument makes setenv replace a value that is already there.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // The order matches the saved values and flags, which are found by the same index.
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved_[3];
  bool had_[3] = {};
};

TEST(Charset, CodesetOfTheEnvironment) {
  struct Case {
    const char *all, *ctype, *lang, *codeset;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, "UTF-8"},
      {"C", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      // Locales that are not installed: the codeset of the name.
      {"xx_YY.IBM437", nullptr, nullptr, "IBM437"},
      {nullptr, "xx_YY.CP437@euro", "C.UTF-8", "CP437"},
      {"", "", "xx_YY.UTF-8", "UTF-8"},
      {"xx_YY", nullptr, nullptr, ""},
  };
  // LC_ALL wins over LC_CTYPE, and that over LANG; an empty value counts as not set. A modifier
  // such as "@euro" is cut off, and a name without a codeset gives an empty string.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.ctype ? c.ctype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // Lives until the end of this pass, so the next case starts from the real environment.
    LocaleEnv env(c.all, c.ctype, c.lang);
    EXPECT_EQ(scr::environmentCodeset(), c.codeset);
  }
}

TEST(Charset, EveryFrameCharacterHasALineDrawingLetter) {
  // Only the four line-drawn types are covered; the block and blank types have no matching
  // letters.
  for (int t = 0; t < 4; ++t) {
    const scr::BoxChars& b = *scr::boxChars(t);
    const uint8_t all[] = {b.topLeft, b.top,  b.topRight, b.left,  b.right,  b.bottomLeft, b.bottom,
                           b.bottomRight, b.cross, b.leftT, b.rightT, b.topT, b.bottomT};
    std::string letters;
    for (uint8_t ch : all) letters += scr::acsLetterOf(ch);
    // Single and double lines share the same letters, so each type gives the same string.
    EXPECT_EQ(letters, "lqkxxmqjntuwv") << "box type " << t;
  }
  EXPECT_EQ(scr::acsLetterOf(0xB1), 'a');
  EXPECT_EQ(scr::acsLetterOf(0xDB), '0');
  EXPECT_EQ(scr::acsLetterOf(0xDC), 0);
  EXPECT_EQ(scr::acsLetterOf('q'), 0);
}

TEST(Charset, StandInsArePrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    const char s = scr::asciiStandIn(static_cast<uint8_t>(b));
    EXPECT_TRUE(s >= 0x20 && s < 0x7F) << b;
    // Bytes that are already printable ASCII must stand for themselves.
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(s, b);
    }
  }
  const std::string sample = "\x82\xA4\x81\x9C\xF1\xCD\xBA\xC9\x80\xE1\x01\x7F";
  std::string shown;
  for (char c : sample) shown += scr::asciiStandIn(static_cast<uint8_t>(c));
  EXPECT_EQ(shown, "enuL+=|+CBo^");
}

TEST(Charset, AcscTable) {
  // The string is read in pairs, the letter first and then the byte that shows it: "qQ" maps q to
  // Q. The rejected pair for n does not stop the k pair after it from being read.
  const auto t = scr::acsTable("``aaqQxxll" "n\x0e" "kk" "j");
  EXPECT_EQ(t['q'], 'Q');
  EXPECT_EQ(t['l'], 'l');
  EXPECT_EQ(t['k'], 'k');
  EXPECT_EQ(t['n'], 0);  // a control byte would act, not show
  EXPECT_EQ(t['j'], 0);  // half a pair
  EXPECT_EQ(t['m'], 0);
}

TEST(Charset, InputBytesOfSingleByteCodesets) {
  const auto cp437 = scr::highInputBytes("IBM437");
  // Entry i belongs to byte 0x80 + i, and for this codeset each byte maps to itself.
  for (std::size_t i = 0; i < cp437.size(); ++i) EXPECT_EQ(cp437[i], 0x80 + i);
  const auto latin1 = scr::highInputBytes("ISO-8859-1");
  EXPECT_EQ(latin1[0xE9 - 0x80], 0x82);  // é
  EXPECT_EQ(latin1[0xA3 - 0x80], 0x9C);  // £
  EXPECT_EQ(latin1[0xBE - 0x80], 0);     // ¾: not in CP437
  EXPECT_EQ(latin1[0x85 - 0x80], 0);     // a C1 control
  // Names without a usable single-byte table give all zeros, the same mark as a byte with no
  // counterpart.
  for (const char* none : {"ANSI_X3.4-1968", "UTF-8", "", "NO-SUCH-SET"}) {
    const auto t = scr::highInputBytes(none);
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], 0) << none << " " << i;
  }
}

TEST(Charset, DecoderTakesSingleBytesOutsideUtf8) {
  scr::KeyDecoderConfig cfg;
  cfg.utf8 = false;
  cfg.high = scr::highInputBytes("ISO-8859-1");
  scr::KeyDecoder d(cfg);
  // The literal is split before the a, which would otherwise be taken as another hex digit of the
  // escape.
  d.feed("\xE9\xBE" "a\xC3\xA9");
  std::vector<uint16_t> keys;
  while (auto k = d.next()) keys.push_back(*k);
  // é; ¾, which CP437 lacks; a; the two bytes of a UTF-8 é are Ã and ©,
  // which CP437 lacks too.
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x0082, scr::key::NoCp437, 0x1E61, scr::key::NoCp437,
                                         scr::key::NoCp437}));
}

}  // namespace
