// Box types 0-5: the frame characters of a window, in CP437.
#pragma once
#include <cstdint>

namespace scr {

struct BoxChars {
  uint8_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
  uint8_t cross, leftT, rightT, topT, bottomT;
};

inline constexpr int kBoxTypes = 6;
// Type 5 is all blanks: a window of that type has no frame and its
// interior is the whole rectangle.
inline constexpr int kBoxNone = 5;

// The characters of a box type, or nullptr for a type outside 0-5.
const BoxChars* boxChars(int type);
inline bool boxHasFrame(int type) { return type >= 0 && type < kBoxNone; }

}  // namespace scr
