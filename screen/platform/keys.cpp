/*
 * Composes 16-bit key codes, scan code in the high byte and character in the low one, from a typed
 * character, a letter or a function-key number. The table of US-layout scan codes is read through
 * scanCode(), which forChar(), ctrl() and alt() call. Nothing here keeps state, and input that has
 * no key gives 0 from ctrl(), alt() and fn().
 */
#include "screen/platform/keys.h"

namespace scr::key {
namespace {

// Scan codes of the US layout, by ASCII character 0x20-0x7E; shifted and
// unshifted characters of one key share its scan code.
constexpr uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

}  // namespace

uint8_t scanCode(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Keeps the index inside the 95 entries: 0x20 reads entry 0 and 0x7E entry 94.
  if (u < 0x20 || u > 0x7E) return 0;
  return kScan[u - 0x20];
}

uint16_t forChar(uint8_t c) {
  if (c == '\r') return Enter;
  if (c == '\n') return CtrlEnter;
  if (c == '\t') return Tab;
  if (c == 0x1B) return Esc;
  if (c == 0x08) return Backspace;
  // 'A' (0x41) gives 0x1E41; bytes outside this range that matched nothing above keep scan code 0.
  if (c >= 0x20 && c <= 0x7E) return static_cast<uint16_t>(scanCode(static_cast<char>(c)) << 8 | c);
  return c;
}

uint16_t ctrl(char letter) {
  char l = letter;
  if (l >= 'A' && l <= 'Z') l = static_cast<char>(l - 'A' + 'a');
  if (l < 'a' || l > 'z') return 0;
  // For 'D' this is scan code 0x20 and 4, so 0x2004, the value of CtrlD.
  return static_cast<uint16_t>(scanCode(l) << 8 | (l - 'a' + 1));
}

uint16_t alt(char c) {
  // The top row does not use the scan table here: '1' gives 0x7800 and '9' 0x8000, and the next
  // three cases carry on from there.
  if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + (c - '1')) << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const uint8_t s = scanCode(c);
  return static_cast<uint16_t>(s << 8);
}

uint16_t fn(int n) {
  // Ten consecutive scan codes, so n = 10 gives 0x4400; F11 and F12 lie outside that run.
  if (n >= 1 && n <= 10) return static_cast<uint16_t>(F1 + ((n - 1) << 8));
  if (n == 11) return F11;
  if (n == 12) return F12;
  return 0;
}

}  // namespace scr::key
