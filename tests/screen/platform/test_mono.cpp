// Monochrome mapping: reverse video for green-bit backgrounds except brown,
// light grey or white on black otherwise, blink kept.
#include <gtest/gtest.h>

#include "screen/core/errors.h"
#include "screen/core/look.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/mono.h"
#include "screen/widgets/highlight.h"

namespace {

TEST(Mono, MappingTable) {
  // Bits 0-3 are the foreground, 4-6 the background and 7 is blink. For 0xFA the background 7
  // gives reverse, the foreground 0xA has bits 1 and 3 and so becomes white, and blink stays:
  // 0xFF. On black, 0x08 becomes 0x07 although its bit 3 is set, while 0x09 becomes 0x0F.
  struct Case {
    uint8_t in, out;
  } cases[] = {
      {0x17, 0x07}, {0x1F, 0x0F}, {0x1E, 0x0F}, {0x11, 0x07}, {0x4E, 0x0F}, {0x4F, 0x0F},
      {0x40, 0x07}, {0x04, 0x07}, {0x08, 0x07}, {0x09, 0x0F}, {0x00, 0x07}, {0x6E, 0x0F},
      {0x60, 0x07},
      // Backgrounds 2, 3 and 7: reverse; white only with foreground bits 1 and 3.
      {0x70, 0x70}, {0x71, 0x70}, {0x72, 0x70}, {0x78, 0x70}, {0x7A, 0x7F}, {0x7B, 0x7F},
      {0x7E, 0x7F}, {0x7F, 0x7F}, {0x2F, 0x7F}, {0x20, 0x70}, {0x3E, 0x7F}, {0x37, 0x70},
      // Blink kept.
      {0xCE, 0x8F}, {0xF1, 0xF0}, {0xFA, 0xFF}, {0x87, 0x87},
  };
  for (const Case& c : cases) EXPECT_EQ(scr::monoMap(c.in), c.out) << std::hex << int(c.in);
}

TEST(Mono, MappedAttributesStayPut) {
  for (int a = 0; a < 256; ++a) {
    const uint8_t m = scr::monoMap(static_cast<uint8_t>(a));
    // Mapping an attribute a second time must change nothing, so one that is already mapped may
    // pass through again.
    EXPECT_EQ(scr::monoMap(m), m) << a;
    const int bg = (m >> 4) & 7;
    EXPECT_TRUE(bg == 0 || bg == 7) << a;
    EXPECT_EQ(m & 0x80, a & 0x80) << a;
  }
}

TEST(Mono, HighlightIsTheReverseOfTheMappedItemColour) {
  // Foreground and background swap their three colour bits, while blink and the bright bit keep
  // their places: 0x0F gives background 7 and foreground 8, that is 0x78.
  struct Case {
    uint8_t mapped, reversed;
  } cases[] = {{0x0F, 0x78}, {0x07, 0x70}, {0x70, 0x07}, {0x8F, 0xF8}};
  for (const Case& c : cases) EXPECT_EQ(scr::monoReverse(c.mapped), c.reversed);

  scr::HeadlessBackend colour;
  ASSERT_EQ(scr::start(colour), scr::kOk);
  EXPECT_EQ(scr::highlightAttr(scr::look::menuItem, scr::look::menuBar), scr::look::menuBar);
  scr::end();
  scr::HeadlessBackend mono(25, true);
  ASSERT_EQ(scr::start(mono), scr::kOk);
  EXPECT_TRUE(scr::mono());
  EXPECT_EQ(scr::highlightAttr(scr::look::menuItem, scr::look::menuBar), 0x78);
  scr::end();
}

TEST(Mono, WindowsAreDrawnMapped) {
  scr::HeadlessBackend backend;
  scr::StartOptions opts;
  opts.mono = true;
  ASSERT_EQ(scr::start(backend, opts), scr::kOk);
  scr::WindowLayout s;
  // Top, left, bottom, right. The frame takes one cell on each side and writeAt() counts from
  // inside it, so its row 0, column 1 is screen row 4, column 3.
  s.rect = {3, 1, 7, 15};
  s.box = 3;
  s.border = 0x71;
  s.attr = 0x17;
  s.shadow = true;
  ASSERT_EQ(scr::openWindow(s), scr::kOk);
  ASSERT_EQ(scr::writeAt(0, 1, "BBS", 0x1F), scr::kOk);
  // 0x78 would not survive the mapping, which turns it into 0x70, so a highlight colour has to be
  // written unmapped.
  ASSERT_EQ(scr::writeAtUnmapped(1, 1, "Co", 0x78), scr::kOk);
  const scr::CellScreen& sc = scr::screen();
  EXPECT_EQ(sc.at(3, 1).attr, 0x70);   // border 0x71
  EXPECT_EQ(sc.at(5, 5).attr, 0x07);   // interior 0x17
  EXPECT_EQ(sc.at(4, 3).attr, 0x0F);   // item 0x1F
  EXPECT_EQ(sc.at(5, 3).attr, 0x78);   // unmapped as given
  EXPECT_EQ(sc.at(4, 16).attr, 0x07);  // shadow 0x08
  scr::end();
}

}  // namespace
