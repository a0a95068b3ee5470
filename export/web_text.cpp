/*
 * Turns CP437 bytes into UTF-8 for a web page: markup characters become HTML entities, line breaks
 * and tabs may pass as they are, and the rest go through the code page table and the encoder.
 * Output is appended, so text already in the caller's string stays.
 */
#include "export/web_text.h"

#include "text/cp437.h"

void PUTUTF8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    // The high bits go first: U+00E9 gives 0xC3, then 0xA9.
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

void PUTWEBTEXT(std::string& out, std::string_view cp437, bool keepLines) {
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    switch (b) {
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
        // Without keepLines these two bytes are mapped through the code page like the rest.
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
