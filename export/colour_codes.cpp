/*
 * Turns one attribute byte into the text of the colour dialect picked by letter and appends it to
 * the output. PUTCOLOR formats the @ codes itself and leaves the longer dialects to helpers.
 * Nothing is remembered between calls, so each code states the whole colour.
 */
#include "export/colour_codes.h"

#include <cstdio>

namespace {

// PC colour number (0-7) to the ANSI colour digit.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Attribute 0x1E, foreground 14 on background 1, gives ESC "[0;1;33;44m". The leading 0 clears
// bold and blink left by the code before.
void putAnsi(BulletinText& out, uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  // Dark grey has no plain ANSI form; it goes out as light grey.
  const int fgCode = fg == 8 ? 37 : 30 + kAnsiColour[fg & 7];
  char code[40];
  std::snprintf(code, sizeof code, "\x1b[0;%s%s%02d;%02dm", fg >= 9 ? "1;" : "",
                blink ? "5;" : "", fgCode, 40 + kAnsiColour[bg]);
  out.put(code);
}

// Blink moves the background number up by 8: 0x1E gives "|14|17", 0x9E gives "|14|25".
void putPipe(BulletinText& out, uint8_t attr) {
  const int bg = (attr >> 4) & 0x07;
  char code[8];
  std::snprintf(code, sizeof code, "|%02d|%02d", attr & 0x0F,
                ((attr & 0x80) != 0 ? 24 : 16) + bg);
  out.put(code);
}

// Byte 1 before each letter; the background digit is the ANSI colour number.
void putCtrlA(BulletinText& out, uint8_t attr) {
  static constexpr char kForeground[8] = {'K', 'B', 'G', 'C', 'R', 'M', 'Y', 'W'};
  const auto code = [&out](char letter) {
    out.put('\x01');
    out.put(letter);
  };
  code('N');
  if ((attr & 0x08) != 0) code('H');
  if ((attr & 0x80) != 0) code('I');
  code(kForeground[attr & 0x07]);
  code(static_cast<char>('0' + kAnsiColour[(attr >> 4) & 0x07]));
}

}  // namespace

void PUTCOLOR(BulletinText& out, char codes, uint8_t attr) {
  char code[8];
  switch (codes) {
    case 'A':
      putAnsi(out, attr);
      return;
    case 'P':
      std::snprintf(code, sizeof code, "@X%02X", static_cast<unsigned>(attr));
      out.put(code);
      return;
    case 'W':
      std::snprintf(code, sizeof code, "@%02X@", static_cast<unsigned>(attr));
      out.put(code);
      return;
    case 'R':
      putPipe(out, attr);
      return;
    case 'S':
      putCtrlA(out, attr);
      return;
    default:
      return;
  }
}

void PUTSTART(BulletinText& out, char codes) {
  if (codes == 'P') out.put("@X00");
}

void PUTRESET(BulletinText& out, char codes) {
  if (codes == 'A')
    out.put("\x1b[0m");
  else if (codes == 'P')
    out.put("@XFF");
  else if (codes == 'R')
    out.put("|07|16");
  else if (codes == 'S')
    out.put("\x01N");
}
