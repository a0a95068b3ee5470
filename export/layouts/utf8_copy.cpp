/*
 * Turns CP437 bulletin bytes into UTF-8 and forms the name of the file that holds them.
 */
#include "export/layouts/utf8_copy.h"

#include "export/layouts/bulletin_names.h"
#include "text/cp437.h"
#include "text/slot_text.h"

namespace {

bool keptAsIs(uint8_t b) {
  switch (b) {
    case 0: case 7: case 8: case 9: case 10: case 13: case 26: case 27: return true;
    default: return b >= 0x20 && b < 0x7F;
  }
}

}  // namespace

void UTF8COPY(std::string_view cp437, std::string& out) {
  // This is only a lower bound, as glyphs take several bytes each.
  out.reserve(out.size() + cp437.size());
  for (char c : cp437) {
    // The byte is made unsigned because a char of 0x80 or more may be negative.
    const auto b = static_cast<uint8_t>(c);
    if (keptAsIs(b))
      out += c;
    else
      cp437::appendUtf8(out, b);
  }
}

std::string UTF8COPYNAME(std::string_view path, std::string_view ansiName) {
  const std::string_view ansi = TRIMBLANKS(ansiName);
  if (ISBLANK(ansi)) return {};
  // Only the last extension goes: A.B.ANS gives A.B.UTF8.ANS.
  const size_t dot = ansi.rfind('.');
  std::string file(dot == std::string_view::npos ? ansi : ansi.substr(0, dot));
  return BULLETINNAMES(path, "", file + ".UTF8.ANS", 'A').plain;
}
