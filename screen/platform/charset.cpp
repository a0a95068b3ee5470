/*
 * Decides how CP437 characters travel to and from a terminal that may not use that code page. A
 * codeset name, usually from environmentCodeset, is reduced to one of three sets by
 * charsetOfCodeset. For output there are lookups to a line-drawing letter or a plain ASCII
 * character; for input, highInputBytes builds a table of the upper 128 bytes by way of Unicode.
 */
#include "screen/platform/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "text/cp437.h"

namespace scr {
namespace {

// Makes spellings comparable: "utf-8" and "UTF_8" both become "UTF8". The cast matters because
// toupper is undefined for negative char values.
std::string normalised(std::string_view name) {
  std::string s;
  for (char c : name)
    if (c != '-' && c != '_' && c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Stand-ins for 0x00-0x1F, 0x80-0xFF; 0x7F (the house) is "^".
constexpr char kLowStandIn[33] = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr char kHighStandIn[129] =
    "CueaaaaceeeiiiAA"  // 0x80
    "EaAooouuyOUcLYPf"  // 0x90
    "aiounNao?--?" "?!<>"  // 0xA0
    "###|++++++|+++++"  // 0xB0
    "++++-++++++++=++"  // 0xC0
    "+++++++++++#####"  // 0xD0
    "aBGpSsutFOOd8fen"  // 0xE0
    "=+><()/~o..vn2# "; // 0xF0

}  // namespace

Charset charsetOfCodeset(std::string_view codeset) {
  const std::string n = normalised(codeset);
  if (n == "UTF8") return Charset::Utf8;
  if (n == "CP437" || n == "IBM437" || n == "437" || n == "CSPC8CODEPAGE437") return Charset::Cp437;
  return Charset::Ascii;
}

std::string environmentCodeset() {
  // Reads the environment's locale without changing the process locale. The name is copied into a
  // string before freelocale, since it may belong to loc.
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    return codeset;
  }
  const char* name = nullptr;
  // The first variable that is set and not empty wins, even if its value has no codeset part.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  if (name == nullptr) return {};
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return {};
  const char* at = std::strchr(dot, '@');
  return at != nullptr ? std::string(dot + 1, at) : std::string(dot + 1);
}

char acsLetterOf(uint8_t ch) {
  // 0xB0-0xDB: shades, then the lines in CP437 order, then the full block.
  static constexpr char kLetters[] =
      "aaaxuuukkuxkjjjk"   // 0xB0-0xBF  ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
      "mvwtqnttmlvwtqnv"   // 0xC0-0xCF  └┴┬├─┼╞╟╚╔╩╦╠═╬╧
      "vwwmmllnnjl0";      // 0xD0-0xDB  ╨╤╥╙╘╒╓╫╪┘┌█
  if (ch < 0xB0 || ch > 0xDB) return 0;
  // For example 0xC4 is index 20, the fifth letter of the second row: 'q', the horizontal line.
  return kLetters[ch - 0xB0];
}

char asciiStandIn(uint8_t ch) {
  if (ch < 0x20) return kLowStandIn[ch];
  if (ch == 0x7F) return '^';
  if (ch < 0x80) return static_cast<char>(ch);
  return kHighStandIn[ch - 0x80];
}

std::array<char, 128> acsTable(std::string_view acsc) {
  std::array<char, 128> t{};
  // A letter left without a partner at the end is ignored.
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto letter = static_cast<unsigned char>(acsc[i]);
    const auto shown = static_cast<unsigned char>(acsc[i + 1]);
    // Only printable characters: a control byte would act, not show.
    if (letter < 0x80 && shown >= 0x20 && shown < 0x7F) t[letter] = static_cast<char>(shown);
  }
  return t;
}

std::array<uint8_t, 128> highInputBytes(const std::string& codeset) {
  std::array<uint8_t, 128> t{};
  if (charsetOfCodeset(codeset) == Charset::Cp437) {
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(0x80 + i);
    return t;
  }
  if (codeset.empty()) return t;
  iconv_t cd = iconv_open("UTF-32LE", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char in = static_cast<char>(0x80 + i);
    unsigned char out[8] = {};
    char* ip = &in;
    char* op = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    // Resets the conversion state, so a byte that failed cannot affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Exactly four bytes out means one code point. A byte that is only part of a longer character
    // fails here and keeps its 0.
    if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<std::size_t>(-1) ||
        sizeof out - outLeft != 4)
      continue;
    // Put together byte by byte, so the host's byte order does not matter.
    const char32_t u = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    const int b = cp437::typedByte(u);
    if (b >= 0x80) t[i] = static_cast<uint8_t>(b);
  }
  iconv_close(cd);
  return t;
}

}  // namespace scr
