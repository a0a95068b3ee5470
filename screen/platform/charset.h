// The terminal's character set, from the locale's codeset: UTF-8 gets the
// glyphs as UTF-8, a CP437 terminal (a board terminal program) the bytes
// themselves, any other the terminal's own line-drawing set for the box
// characters (terminfo acsc) and one ASCII stand-in for every other glyph.
// Input follows the same set.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scr {

enum class Charset { Utf8, Cp437, Ascii };

// The set for a codeset name as nl_langinfo(CODESET) gives it ("UTF-8",
// "IBM437", "ANSI_X3.4-1968"); case, "-" and "_" do not count.
Charset charsetOfCodeset(std::string_view codeset);

// The codeset of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG). When that locale is not installed, the name's own codeset (the
// part after "." up to "@"): "en_US.CP437" is rarely installed on the
// machine a board terminal program logs into.
std::string environmentCodeset();

// The VT100 line-drawing letter (acsc) of a CP437 box or shade character:
// double and mixed lines take the single line of the same shape. 0 for
// every other byte.
char acsLetterOf(uint8_t ch);

// A printable ASCII character that stands in for a CP437 glyph in one
// cell (0x20-0x7E stand for themselves, 0x00 is a blank).
char asciiStandIn(uint8_t ch);

// The VT100 letter -> terminal character table of a terminfo acsc string
// (pairs of letter and character); 0 where the terminal has none.
std::array<char, 128> acsTable(std::string_view acsc);

// The CP437 byte that each input byte 0x80-0xFF of a single-byte codeset
// stands for, 0 where it stands for none (or the codeset has no single
// bytes above 127). CP437 gives every byte itself.
std::array<uint8_t, 128> highInputBytes(const std::string& codeset);

}  // namespace scr
