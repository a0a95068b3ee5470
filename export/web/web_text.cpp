/*
 * Turns code page 437 bytes into escaped UTF-8, one byte at a time; WEBTEXT is PUTWEBTEXT on a
 * fresh string.
 */
#include "export/web/web_text.h"

#include "text/cp437.h"
#include "text/utf8.h"

void PUTUTF8(std::string& out, char32_t ch) { utf8::append(out, ch); }

void PUTWEBTEXT(std::string& out, std::string_view cp437, bool keepLines) {
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    switch (b) {
      // Here continue moves on to the next byte, while break leaves the switch for the glyph
      // lookup below.
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\n':
      case '\t':
        if (keepLines) {
          out += c;
          continue;
        }
        break;
      default: break;
    }
    PUTUTF8(out, cp437::toUnicode(b));
  }
}

std::string WEBTEXT(std::string_view cp437, bool keepLines) {
  std::string out;
  PUTWEBTEXT(out, cp437, keepLines);
  return out;
}
