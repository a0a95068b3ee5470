// Field pictures: the notation that fixes an entry field's width and what
// each position accepts.
//
//   %        a digit or a blank
//   #        a digit only
//   *        any printable character (32 up, except 127)
//   W        a file-name character: above blank and none of ; , = + < > | / [ ] "
//   P        a path character: as W, and also "/" (POSIX directory paths)
//   <...>    one position taking only the characters listed (compared after
//            the field's case conversion)
//   '...'    literal text: shown, takes no position and no input
//
// Every other character is an error (code 6, "Invalid format string"), as
// are an unclosed "<" or quote and an empty "<>".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scr {

// What one position of a field accepts.
struct PicturePos {
  enum class Kind : uint8_t { DigitOrBlank, Digit, Printable, FileName, Path, OneOf };
  Kind kind = Kind::Printable;
  std::string set;  // the characters of a <...> position
};

// A parsed picture: the input positions, and the literal texts around them
// as they are laid out on the screen (display column of each position).
struct Picture {
  std::vector<PicturePos> positions;
  std::vector<int> column;  // display column of each position, from 0
  // The literal characters with their display columns.
  std::vector<std::pair<int, char>> literals;
  int displayWidth = 0;  // positions plus literal characters

  int width() const { return static_cast<int>(positions.size()); }
  // True when `c`, already case-converted, may stand at position `pos`.
  bool accepts(int pos, uint8_t c) const;
};

// Parses a picture; 0, or 6 for a malformed one (out is then unspecified).
int parsePicture(std::string_view text, Picture& out);

// True for the characters a "*" position takes.
inline bool isPrintable(uint8_t c) { return c >= 32 && c != 127; }

// Field case options applied to a whole text.
std::string toUpperText(std::string_view text);
// A letter at the start or after a blank or one of
// ~ ` ! @ # $ % ^ & * ( ) - + = | \ [ ] { } : ; ' " , . / < > ? becomes
// upper case; every other letter stays as it is, so that names keep the
// capitals they were typed with: "o'neil bbs" -> "O'Neil Bbs",
// "John McDonald" and "Nightowl BBS" stay as they are.
std::string toMixedText(std::string_view text);
// True when a letter following `prev` starts a word for mixed case.
bool mixedCaseBreak(uint8_t prev);

}  // namespace scr
