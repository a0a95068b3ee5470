// The frame differ's output rendered by pyte, an independent terminal
// emulator: after every frame it must show exactly that frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/cell_screen.h"
#include "screen/platform/charset.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/term_output.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/cp437.h"

namespace {

const char* kNames[8] = {"black", "red", "green", "brown", "blue", "magenta", "cyan", "white"};
const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A few frames as the program makes them: main window, a menu with a
// shadow, typing into it, closing it, and a clear.
std::vector<scr::CellScreen> frames(int rows) {
  std::vector<scr::CellScreen> out;
  scr::HeadlessBackend b(rows);
  scr::start(b);
  scr::hideCursor();
  scr::WindowLayout w;
  w.rect = {0, 0, rows - 1, 79};
  w.box = 3;
  w.border = 0x71;
  w.attr = 0x17;
  scr::openWindow(w);
  scr::borderText(scr::Edge::Top, 65, " Version 1.09 ", 0x71);
  scr::writeAt(0, 1, "File", 0x4E);
  scr::horizontalLine(2, 3, 0x71);
  scr::writeCentred(21, "Korvelan Bulletin Board System News Manager", 0x1F);
  scr::screen().put(rows - 1, 79, 0xB2, 0x8C);
  out.push_back(scr::screen());
  scr::WindowLayout m;
  m.rect = {3, 1, 7, 15};
  m.box = 1;
  m.border = 0x71;
  m.attr = 0x17;
  m.shadow = true;
  scr::openWindow(m);
  scr::writeAt(0, 1, "BBS \x01\x9b\xe1", 0x4E);
  out.push_back(scr::screen());
  for (char c : std::string("xyz")) {
    scr::writeAt(2, 1 + c - 'x', std::string(1, c), 0x70);
    out.push_back(scr::screen());
  }
  scr::closeWindow();
  out.push_back(scr::screen());
  // Changes in one column further down: moves straight down.
  scr::screen().put(10, 10, 'a', 0x1F);
  scr::screen().put(12, 11, 'b', 0x1F);
  scr::screen().put(13, 11, 'c', 0x1F);
  out.push_back(scr::screen());
  scr::clearScreen(0x07);
  out.push_back(scr::screen());
  scr::end();
  return out;
}

// xterm's line-drawing set, as its terminal description gives it.
const char kXtermAcsc[] = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// What a terminal of the character set shows for a cell: the glyph, or on
// an ASCII terminal the VT100 line drawing (an emulator's own table, not
// ours) and the ASCII stand-ins.
char32_t shownAs(uint8_t ch, scr::Charset charset, bool lineDrawing) {
  static const std::u32string kLetters = U"qxlkmjtuvwna0";
  static const std::u32string kVt100 = U"─│┌┐└┘├┤┴┬┼▒█";
  switch (charset) {
    case scr::Charset::Utf8:
      return cp437::toUnicode(ch);
    case scr::Charset::Cp437:
      if (ch < 0x20 || ch == 0x7F) return static_cast<char32_t>(scr::asciiStandIn(ch));
      return cp437::toUnicode(ch);
    case scr::Charset::Ascii:
      break;
  }
  if (const char l = scr::acsLetterOf(ch); l != 0 && lineDrawing)
    return kVt100.at(kLetters.find(static_cast<char32_t>(l)));
  return static_cast<char32_t>(scr::asciiStandIn(ch));
}

void compare(int rows, bool colour, scr::Charset charset = scr::Charset::Utf8,
             bool lineDrawing = true) {
  kvtest::TempDir dir;
  const auto fs = frames(rows);
  scr::OutputStyle style;
  style.colour = colour;
  style.charset = charset;
  if (lineDrawing) {
    style.acsOn = "\x1b(0";
    style.acsOff = "\x1b(B";
    style.acs = scr::acsTable(kXtermAcsc);
  }
  // pyte takes 90-97 for bold plus colour and keeps the bold, unlike the
  // terminals; with bold for bright foregrounds both agree exactly.
  style.brightColours = false;
  style.cursorShapes = false;
  scr::TermState state;
  std::string cmd = "/usr/bin/python3 " KV_SOURCE_DIR "/tests/screen/platform/pyte_render.py ";
  if (charset == scr::Charset::Cp437) cmd += "--cp437 ";
  if (charset == scr::Charset::Ascii) cmd += "--ascii ";
  cmd += std::to_string(rows);
  for (std::size_t i = 0; i < fs.size(); ++i) {
    const std::string bytes = scr::renderFrame(i ? &fs[i - 1] : nullptr, fs[i], state, style);
    const std::string name = dir.file("frame" + std::to_string(i));
    kvtest::writeFile(name, bytes);
    cmd += " " + name;
  }
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << "pyte not available?";

  std::istringstream in(text);
  std::string word;
  int frame = -1, cells = 0;
  while (in >> word) {
    if (word == "FRAME") {
      in >> frame;
      continue;
    }
    int r = std::stoi(word), c, cp, bold, reverse;
    std::string fg, bg;
    in >> c >> cp >> fg >> bg >> bold >> reverse;
    ASSERT_GE(frame, 0);
    const scr::Cell& want = fs[frame].at(r, c);
    SCOPED_TRACE("frame " + std::to_string(frame) + " cell " + std::to_string(r) + "," + std::to_string(c));
    ASSERT_EQ(static_cast<char32_t>(cp), shownAs(want.ch, charset, lineDrawing)) << int(want.ch);
    const int f = want.attr & 15, b = (want.attr >> 4) & 7;
    if (colour) {
      ASSERT_EQ(fg, kNames[kAnsi[f & 7]]);
      ASSERT_EQ(bg, kNames[kAnsi[b]]);
      ASSERT_EQ(bold, (f & 8) ? 1 : 0);
    } else {
      ASSERT_EQ(reverse, b != 0 ? 1 : 0);
      ASSERT_EQ(bold, (f & 8) ? 1 : 0);
    }
    ++cells;
  }
  EXPECT_EQ(frame + 1, static_cast<int>(fs.size()));
  EXPECT_EQ(cells, static_cast<int>(fs.size()) * rows * 80);
}

TEST(TermOutputPeer, PyteShowsEveryFrameInColour) { compare(25, true); }
TEST(TermOutputPeer, PyteShowsEveryFrameWithoutColour) { compare(25, false); }
TEST(TermOutputPeer, PyteShowsEveryFrameOnATallScreen) { compare(40, true); }
TEST(TermOutputPeer, PyteShowsEveryFrameAsCp437Bytes) { compare(25, true, scr::Charset::Cp437); }
TEST(TermOutputPeer, PyteShowsEveryFrameInAsciiWithLineDrawing) {
  compare(25, true, scr::Charset::Ascii);
  compare(25, false, scr::Charset::Ascii);
}
TEST(TermOutputPeer, PyteShowsEveryFrameInPlainAscii) { compare(25, true, scr::Charset::Ascii, false); }

}  // namespace
