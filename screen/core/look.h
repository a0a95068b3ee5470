// The kit's own look: the box types and colours a window or widget takes
// when its caller names none, and the shadow. A program with a scheme of
// its own passes its colours in or checks that these agree with it.
#pragma once
#include <cstdint>

namespace scr::look {

inline constexpr int menuBox = 3;
inline constexpr uint8_t menuBorder = 0x71;
inline constexpr uint8_t menuWindow = 0x17;
inline constexpr uint8_t menuItem = 0x1F;
inline constexpr uint8_t menuHotLetter = 0x70;
inline constexpr uint8_t menuBar = 0x4E;
inline constexpr uint8_t menuInactive = 0x11;

inline constexpr int formBox = 3;
inline constexpr uint8_t formBorder = 0x71;
inline constexpr uint8_t formWindow = 0x1F;
inline constexpr uint8_t formLabel = 0x1E;
inline constexpr uint8_t formField = 0x17;
inline constexpr uint8_t formActiveField = 0x70;
inline constexpr uint8_t formProtectedField = 0x11;

// The fatal exit's window and text.
inline constexpr int errorBox = 3;
inline constexpr uint8_t errorBorder = 0x04;
inline constexpr uint8_t errorWindow = 0x40;
inline constexpr uint8_t errorText = 0x4F;

inline constexpr bool shadows = true;
inline constexpr uint8_t shadowAttr = 0x08;

}  // namespace scr::look
