/*
 * Turns a text attribute into one dialect's colour code and adds it to the item's bytes. PUTCOLOR
 * picks the form by letter; nothing is remembered between calls, so each code has to state the
 * whole attribute by itself.
 */
#include "export/layouts/colour_codes.h"

#include <string_view>

namespace {

// PC colour number (0-7) to the ANSI colour digit.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr char kHex[] = "0123456789ABCDEF";

// Two decimal digits of 0-99 at `at`.
char* twoDigits(char* at, int n) {
  at[0] = static_cast<char>('0' + n / 10);
  at[1] = static_cast<char>('0' + n % 10);
  return at + 2;
}

char* twoHex(char* at, uint8_t n) {
  at[0] = kHex[n >> 4];
  at[1] = kHex[n & 0x0F];
  return at + 2;
}

void putAnsi(BulletinText& out, uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  // Dark grey has no plain ANSI form; it goes out as light grey.
  const int fgCode = fg == 8 ? 37 : 30 + kAnsiColour[fg & 7];
  // The leading 0 clears bold and blink left by an earlier code. The longest form is 14 bytes:
  // 0x9E (yellow on blue, blinking) gives ESC "[0;1;5;33;44m".
  char code[16] = {'\x1b', '[', '0', ';'};
  char* at = code + 4;
  if (fg >= 9) {
    *at++ = '1';
    *at++ = ';';
  }
  if (blink) {
    *at++ = '5';
    *at++ = ';';
  }
  at = twoDigits(at, fgCode);
  *at++ = ';';
  at = twoDigits(at, 40 + kAnsiColour[bg]);
  *at++ = 'm';
  out.append(std::string_view(code, static_cast<size_t>(at - code)));
}

void putPipe(BulletinText& out, uint8_t attr) {
  const int bg = (attr >> 4) & 0x07;
  char code[6] = {'|', 0, 0, '|'};
  twoDigits(code + 1, attr & 0x0F);
  // 0x9E has background 1 and blink, so 24 + 1: the code is "|14|25".
  twoDigits(code + 4, ((attr & 0x80) != 0 ? 24 : 16) + bg);
  out.append(std::string_view(code, sizeof code));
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
  // Exactly one code, with no terminating zero: 0x1E becomes "@X1E" or "@1E@".
  char code[4];
  switch (codes) {
    case 'A':
      putAnsi(out, attr);
      return;
    case 'P':
      code[0] = '@';
      code[1] = 'X';
      twoHex(code + 2, attr);
      out.append(std::string_view(code, sizeof code));
      return;
    case 'W':
      code[0] = '@';
      twoHex(code + 1, attr);
      code[3] = '@';
      out.append(std::string_view(code, sizeof code));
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

// In "\x01N" the hex escape ends only because N is no hex digit; a letter A-F there would be read
// into it.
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
