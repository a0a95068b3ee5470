// Terminal bytes to BIOS key codes: sequences of xterm, tmux, the Linux
// console and rxvt, modifiers, Esc-digit, Alt-letter, lone Esc, UTF-8, and
// the same input split at every byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "screen/platform/key_decoder.h"
#include "screen/platform/keys.h"

namespace {

using Keys = std::vector<uint16_t>;

struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
  bool expire = false;  // the short wait runs out after the bytes
  // The byte taken as Backspace, which gives 0x0E08; the other one of DEL and ^H then gives
  // 0x0E7F. With 0x08 here, the bytes 08 7F must come out as 0x0E08, 0x0E7F.
  uint8_t backspace = 0x7F;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failing parameter would be shown as a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Takes keys until next() has none to give. An unfinished sequence stays inside the decoder, so a
// later feed() or expire() can still complete or end it.
Keys drain(scr::KeyDecoder& d) {
  Keys out;
  while (auto k = d.next()) out.push_back(*k);
  return out;
}

// Feeds all bytes in one call. The keys are drained before expire(), so the end of the wait meets
// only what the decoder could not yet decide, such as a lone Esc.
Keys decodeWhole(const Case& c) {
  scr::KeyDecoderConfig cfg;
  cfg.backspace = c.backspace;
  scr::KeyDecoder d(cfg);
  d.feed(c.bytes);
  Keys out = drain(d);
  if (c.expire) d.expire();
  for (uint16_t k : drain(d)) out.push_back(k);
  return out;
}

// Drains after every single byte, so a key given too early shows up as an extra one: for ESC [ A
// the first two bytes must yield nothing, and 0x4800 may come only with the A.
Keys decodeByteByByte(const Case& c) {
  scr::KeyDecoderConfig cfg;
  cfg.backspace = c.backspace;
  scr::KeyDecoder d(cfg);
  Keys out;
  for (char b : c.bytes) {
    d.feed(&b, 1);
    for (uint16_t k : drain(d)) out.push_back(k);
  }
  if (c.expire) d.expire();
  for (uint16_t k : drain(d)) out.push_back(k);
  return out;
}

// A key code holds the scan code in the high byte and the character in the low one: 'a' is 0x1E61,
// scan code 0x1E and character 0x61, while the up arrow, 0x4800, has no character. An empty key
// list means that nothing at all may come out. Literals such as "\x1b" "1" are split because a \x
// escape takes in every hex digit that follows it; written together, the 1 would become part of
// the escape.
const Case kCases[] = {
    // Typed characters carry the US layout's scan code.
    {"letters", "aA1 ", {0x1E61, 0x1E41, 0x0231, 0x3920}},
    {"punctuation", "/;'~", {0x352F, 0x273B, 0x2827, 0x297E}},
    {"enter, ctrl-enter, tab", "\r\n\t", {0x1C0D, 0x1C0A, 0x0F09}},
    {"ctrl letters", "\x05\x13\x04\x07\x12\x19", {0x1205, 0x1F13, 0x2004, 0x2207, 0x1312, 0x1519}},
    {"backspace is DEL", "\x7f\x08", {0x0E08, 0x0E7F}},
    {"backspace is ^H", "\x08\x7f", {0x0E08, 0x0E7F}, false, 0x08},
    // xterm and tmux, normal and application cursor mode.
    {"xterm arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"xterm app arrows", "\x1bOA\x1bOB\x1bOD\x1bOC", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"xterm home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"tmux home end", "\x1b[1~\x1b[4~", {0x4700, 0x4F00}},
    {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
    {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
    {"ctrl home end", "\x1b[1;5H\x1b[1;5F", {0x7700, 0x7500}},
    {"ctrl pgup pgdn", "\x1b[5;5~\x1b[6;5~", {0x8400, 0x7600}},
    {"ctrl left right", "\x1b[1;5D\x1b[1;5C", {0x7300, 0x7400}},
    {"shift arrow is the arrow", "\x1b[1;2A", {0x4800}},
    {"alt arrow", "\x1b[1;3A", {0x9800}},
    {"shift-F1 ctrl-F5 alt-F12", "\x1b[1;2P\x1b[15;5~\x1b[24;3~", {0x5400, 0x6200, 0x8C00}},
    {"shift-tab", "\x1b[Z", {0x0F00}},
    {"modifyOtherKeys ctrl-h", "\x1b[27;5;104~", {0x2308}},
    {"CSI u ctrl-m and ctrl-enter", "\x1b[109;5u\x1b[13;5u", {0x320D, 0x1C0A}},
    {"CSI u alt letter", "\x1b[97;3u", {0x1E00}},
    {"SS3 with a modifier", "\x1bO5A\x1bO3P", {0x8D00, 0x6800}},
    // The Linux console.
    {"linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"linux shift-F3", "\x1b[25~", {0x5600}},
    // rxvt.
    {"rxvt home end", "\x1b[7~\x1b[8~", {0x4700, 0x4F00}},
    {"rxvt ctrl arrows", "\x1bOd\x1bOc\x1bOa\x1bOb", {0x7300, 0x7400, 0x8D00, 0x9100}},
    {"rxvt ctrl keys", "\x1b[5^\x1b[6^\x1b[7^\x1b[8^", {0x8400, 0x7600, 0x7700, 0x7500}},
    {"rxvt shift arrow", "\x1b[a", {0x4800}},
    {"rxvt alt arrow", "\x1b\x1b[A", {0x9800}},
    {"rxvt ctrl-F1", "\x1b[11^", {0x5E00}},
    {"rxvt shift-F1 and ctrl-shift-F1", "\x1b[11$\x1b[11@", {0x5400, 0x5E00}},
    {"rxvt alt app arrow", "\x1b\x1bOA", {0x9800}},
    // Esc-digit for the F keys, Alt-letter.
    {"esc digit", "\x1b" "1\x1b" "0\x1b" "9", {0x3B00, 0x4400, 0x4300}},
    {"alt letters", "\x1bx\x1bX\x1b" "f\x1b" "c\x1b" "e", {0x2D00, 0x2D00, 0x2100, 0x2E00, 0x1200}},
    {"alt backspace", "\x1b\x7f", {0x0E00}},
    {"alt ctrl-backspace byte", "\x1b\x08", {0x0E00}},
    // Lone Esc only after the wait.
    {"lone esc waits", "\x1b", {}},
    {"lone esc", "\x1b", {0x011B}, true},
    {"two escs", "\x1b\x1b", {0x011B, 0x011B}, true},
    {"esc then alt letter", "\x1b\x1bx", {0x011B, 0x2D00}},
    {"alt enter", "\x1b\r", {0x1C00}},
    {"esc then ctrl key", "\x1b\x05", {0x011B, 0x1205}},
    {"alt-[ after the wait", "\x1b[", {0x1A00}, true},
    {"cut sequence dropped", "\x1b[1;", {}, true},
    // UTF-8 to CP437; characters CP437 lacks are ignored.
    {"utf8", "\xc3\xa9\xc3\xbc\xe2\x94\x8c", {0x0082, 0x0081, 0x00DA}},
    {"utf8 not in cp437", "\xe2\x82\xac" "a", {scr::key::NoCp437, 0x1E61}},
    {"a dash, then a glyph that is no key", "\xe2\x80\x94" "\xe2\x98\xba", {scr::key::NoCp437, scr::key::NoCp437}},
    {"utf8 broken", "\xc3(\xff" "a", {0x0A28, 0x1E61}},
    {"half utf8 dropped", "\xe2\x94", {}, true},
    // Unknown sequences are swallowed, not typed; mouse reports are mouse
    // keys (their places: KeyDecoderMouse below).
    {"unknown", "\x1b[99~q", {0x1071}},
    {"mouse report", "\x1b[<0;10;5Mq", {scr::key::Click, 0x1071}},
    {"runaway parameters", "\x1b[" + std::string(40, '1') + "~q", {0x1071}},
    {"mixed", "ab\x1b[Ac", {0x1E61, 0x3062, 0x4800, 0x2E63}},
};

class KeyDecoderTest : public ::testing::TestWithParam<Case> {};

// Both ways of feeding are held against the same list, so how the input happens to be cut into
// reads must not change the keys.
TEST_P(KeyDecoderTest, WholeAndSplitAtEveryByte) {
  const Case& c = GetParam();
  EXPECT_EQ(decodeWhole(c), c.keys) << c.what;
  EXPECT_EQ(decodeByteByByte(c), c.keys) << c.what;
}

// Each table entry becomes a test of its own, so one failing sequence does not keep the others
// from running.
INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTest, ::testing::ValuesIn(kCases));

TEST(KeyDecoder, TerminalDescriptionComesFirst) {
  scr::KeyDecoderConfig cfg;
  // The second entry contradicts the built-in meaning on purpose: ESC [ 1 ~ is Home, 0x4700, in
  // kCases, but here the configured 0x5200 must win. ESC O x is not configured and must still be
  // decoded by the built-in rules, as the character 8 with its scan code, 0x0938.
  cfg.sequences = {{"\x1bOw", 0x4700}, {"\x1b[1~", 0x5200}};  // keypad 7 as Home, odd Ins
  scr::KeyDecoder d(cfg);
  d.feed(std::string("\x1bOw\x1b[1~\x1bOx"));
  EXPECT_EQ(drain(d), (Keys{0x4700, 0x5200, 0x0938}));
}

TEST(KeyDecoder, SplitAfterEscWaitsForTheRest) {
  scr::KeyDecoder d;
  // Ctrl-Home cut before its final byte. The decoder must hold it back and report it as pending,
  // which is how a caller can tell that the short wait applies; the H then completes it to 0x7700.
  d.feed(std::string("\x1b[1;5"));
  EXPECT_FALSE(d.next());
  EXPECT_TRUE(d.pending());
  d.feed(std::string("H"));
  EXPECT_EQ(d.next(), std::optional<uint16_t>(0x7700));
  EXPECT_FALSE(d.pending());
}

}  // namespace

namespace {

// Mouse reports in, mouse keys and their screen cells out; keys around
// them keep their meaning. Each report whole and split at every byte.
struct MouseCase {
  const char* name;
  std::string bytes;
  std::vector<uint16_t> keys;
  // Counted from 0, whereas a report counts from 1 and names the column first: 0;10;5 is column
  // 10, row 5 and so the place {4, 9}.
  std::vector<std::pair<int, int>> places;  // row, column of each mouse key
};

// In the ESC [ < form a final M is a press and m a release. The older form sends button, column
// and row as single bytes with 32 added: after ESC [ M the bytes space, ! and # mean button 0,
// column 1, row 3, hence the place {2, 0}; a first byte of # is 3, a release, and gives no key.
const MouseCase kMouseCases[] = {
    {"left press", "\x1b[<0;10;5M", {scr::key::Click}, {{4, 9}}},
    {"left release is nothing", "\x1b[<0;10;5m", {}, {}},
    {"press and release", "\x1b[<0;1;1M\x1b[<0;1;1m", {scr::key::Click}, {{0, 0}}},
    {"with shift, alt and ctrl", "\x1b[<28;80;25M", {scr::key::Click}, {{24, 79}}},
    {"wheel up and down", "\x1b[<64;3;4M\x1b[<65;5;6M", {scr::key::WheelUp, scr::key::WheelDown},
     {{3, 2}, {5, 4}}},
    {"right and middle buttons are nothing", "\x1b[<2;3;3M\x1b[<1;3;3M", {}, {}},
    {"a drag is nothing", "\x1b[<32;4;4M", {}, {}},
    {"keys around a click", "a\x1b[<0;2;3Mb", {0x1E61, scr::key::Click, 0x3062}, {{2, 1}}},
    {"the older report", "\x1b[M !#" "\x1b[M#!#", {scr::key::Click}, {{2, 0}}},
    {"broken report dropped up to the bad byte", "\x1b[<0;1xq", {0x1071}, {}},
};

TEST(KeyDecoderMouse, ReportsBecomeMouseKeysWithTheirPlaces) {
  for (const MouseCase& c : kMouseCases) {
    // Both ends are included: at 0 and at the full size one of the two feeds is empty, so the
    // uncut report is covered as well.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(std::string(c.name) + " split at " + std::to_string(split));
      scr::KeyDecoder d;
      std::vector<uint16_t> keys;
      std::vector<std::pair<int, int>> places;
      // lastMouse() is read straight after the key it belongs to, before next() is called again;
      // with two wheel reports in one feed, reading it later could give the wrong place.
      auto drain = [&] {
        while (auto k = d.next()) {
          keys.push_back(*k);
          if (scr::key::isMouse(*k)) places.emplace_back(d.lastMouse().row, d.lastMouse().col);
        }
      };
      d.feed(c.bytes.substr(0, split));
      drain();
      d.feed(c.bytes.substr(split));
      drain();
      // Runs the wait out even after complete input: a release or drag that yields no key must not
      // leave bytes behind that now turn into typed characters.
      d.expire();
      drain();
      EXPECT_EQ(keys, c.keys);
      EXPECT_EQ(places, c.places);
    }
  }
}

}  // namespace
