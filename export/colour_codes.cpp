#include "export/colour_codes.h"

#include <cstdio>

namespace {

// PC colour number (0-7) to the ANSI colour digit.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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
}
