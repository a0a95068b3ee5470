// Text slots and their blanks. A slot is a fixed-size NUL-terminated
// character field of a record structure. Two meanings of "blank" are kept
// apart: the form's spaces (code 32 alone), and the bulletin texts' blanks
// (every character of code 32 or less, so that a stray control character
// or NUL never counts as text).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// The text of a slot of size bytes, never read past it.
inline std::string_view SLOTTEXT(const char* slot, size_t size) {
  return std::string_view(slot, ::strnlen(slot, size));
}
template <size_t N>
std::string_view SLOTTEXT(const char (&slot)[N]) {
  return SLOTTEXT(slot, N);
}

// s without its trailing spaces.
inline std::string_view TRIMSPACES(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
// Empty, or spaces only.
inline bool ISALLSPACES(std::string_view s) { return TRIMSPACES(s).empty(); }

// s without its trailing blanks (characters of code 32 or less).
inline std::string_view TRIMBLANKS(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}
// Empty, or no character above the space.
inline bool ISBLANK(std::string_view s) { return TRIMBLANKS(s).empty(); }
