/*
 * Turns a picture string into the input positions and literal characters of an entry field, and
 * tests characters against those positions. parsePicture builds both lists in one pass, and
 * Picture::accepts then answers for one position at a time. The text helpers at the end convert
 * whole strings and touch ASCII letters only.
 */
#include "screen/widgets/picture.h"

#include <cstring>

#include "screen/core/errors.h"

namespace scr {

namespace {

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool isLower(uint8_t c) { return c >= 'a' && c <= 'z'; }
uint8_t upper(uint8_t c) { return isLower(c) ? static_cast<uint8_t>(c - 32) : c; }

bool fileNameChar(uint8_t c) {
  // Bytes from 128 up are accepted.
  return c > ' ' && c != 127 && std::strchr(";,=+<>|/[]\"", c) == nullptr;
}

}  // namespace

bool Picture::accepts(int pos, uint8_t c) const {
  // Positions count input cells only, not literals; one out of range accepts nothing.
  if (pos < 0 || pos >= width()) return false;
  const PicturePos& p = positions[static_cast<std::size_t>(pos)];
  switch (p.kind) {
    case PicturePos::Kind::DigitOrBlank: return isDigit(c) || c == ' ';
    case PicturePos::Kind::Digit: return isDigit(c);
    case PicturePos::Kind::Printable: return isPrintable(c);
    case PicturePos::Kind::FileName: return fileNameChar(c);
    case PicturePos::Kind::Path: return c == '/' || fileNameChar(c);
    case PicturePos::Kind::OneOf:
      return c != 0 && p.set.find(static_cast<char>(c)) != std::string::npos;
  }
  return false;
}

int parsePicture(std::string_view text, Picture& out) {
  out = Picture{};
  // Shared by positions and literals, so both lists hold display columns. "##'/'##" gives
  // positions at 0, 1, 3 and 4, the literal at 2 and a display width of 5.
  int col = 0;
  auto addPos = [&](PicturePos::Kind kind, std::string set = {}) {
    out.positions.push_back(PicturePos{kind, std::move(set)});
    out.column.push_back(col++);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '%': addPos(PicturePos::Kind::DigitOrBlank); break;
      case '#': addPos(PicturePos::Kind::Digit); break;
      case '*': addPos(PicturePos::Kind::Printable); break;
      case 'W': addPos(PicturePos::Kind::FileName); break;
      case 'P': addPos(PicturePos::Kind::Path); break;
      case '<': {
        // The first ">" ends the set, so ">" itself cannot be listed.
        const std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos || close == i + 1) return kBadFormat;
        addPos(PicturePos::Kind::OneOf, std::string(text.substr(i + 1, close - i - 1)));
        i = close;
        break;
      }
      case '\'': {
        const std::size_t close = text.find('\'', i + 1);
        // An empty pair of quotes is valid and adds nothing.
        if (close == std::string_view::npos) return kBadFormat;
        for (std::size_t k = i + 1; k < close; ++k) out.literals.emplace_back(col++, text[k]);
        i = close;
        break;
      }
      default: return kBadFormat;
    }
  }
  out.displayWidth = col;
  return kOk;
}

std::string toUpperText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(upper(static_cast<uint8_t>(c)));
  return s;
}

bool mixedCaseBreak(uint8_t prev) {
  // strchr also finds the terminating zero, so without the test a prev of 0 would count as a
  // break.
  return prev == ' ' || (prev != 0 && std::strchr("~`!@#$%^&*()-+=|\\[]{}:;'\",./<>?", prev) != nullptr);
}

std::string toMixedText(std::string_view text) {
  std::string s(text);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    // "x-ray 2go" becomes "X-Ray 2go": the g follows a digit, which is not a break.
    const bool start = i == 0 || mixedCaseBreak(static_cast<uint8_t>(s[i - 1]));
    if (start) s[i] = static_cast<char>(upper(c));
  }
  return s;
}

}  // namespace scr
