// Korvelan's screen scheme: box types and colours of every role. Screens
// take their looks from here and never change them.
#pragma once
#include <cstdint>

#include "screen/core/look.h"

namespace scheme {

inline constexpr int helpBox = 3;
inline constexpr uint8_t helpWindow = 0x71;
inline constexpr uint8_t helpBorder = 0x70;
inline constexpr uint8_t helpText = 0x70;
inline constexpr uint8_t helpLink = 0x07;
inline constexpr uint8_t helpSelectedLink = 0x4E;

inline constexpr int menuBox = 3;
inline constexpr uint8_t menuBorder = 0x71;
inline constexpr uint8_t menuWindow = 0x17;
inline constexpr uint8_t menuItem = 0x1F;
inline constexpr uint8_t menuHotLetter = 0x70;
inline constexpr uint8_t menuBar = 0x4E;
inline constexpr uint8_t menuInactive = 0x11;

inline constexpr int sampleBox = 3;
inline constexpr uint8_t sampleBorder = 0x70;
inline constexpr uint8_t sampleText = 0x17;

inline constexpr int formBox = 3;
inline constexpr uint8_t formBorder = 0x71;
inline constexpr uint8_t formWindow = 0x1F;
inline constexpr uint8_t formLabel = 0x1E;
inline constexpr uint8_t formField = 0x17;
inline constexpr uint8_t formActiveField = 0x70;
inline constexpr uint8_t formProtectedField = 0x11;

inline constexpr int errorBox = 3;
inline constexpr uint8_t errorBorder = 0x04;
inline constexpr uint8_t errorWindow = 0x40;
inline constexpr uint8_t errorText = 0x4F;

inline constexpr bool shadows = true;
inline constexpr uint8_t shadowAttr = 0x08;


// Menus, forms, pick lists, the yes/no question, the prompt and the fatal
// exit draw in the kit's own look wherever a screen names no colour; that
// look has to be this scheme's.
static_assert(menuBox == scr::look::menuBox && menuBorder == scr::look::menuBorder &&
              menuWindow == scr::look::menuWindow && menuItem == scr::look::menuItem &&
              menuHotLetter == scr::look::menuHotLetter && menuBar == scr::look::menuBar &&
              menuInactive == scr::look::menuInactive);
static_assert(formBox == scr::look::formBox && formBorder == scr::look::formBorder &&
              formWindow == scr::look::formWindow && formLabel == scr::look::formLabel &&
              formField == scr::look::formField &&
              formActiveField == scr::look::formActiveField &&
              formProtectedField == scr::look::formProtectedField);
static_assert(errorBox == scr::look::errorBox && errorBorder == scr::look::errorBorder &&
              errorWindow == scr::look::errorWindow && errorText == scr::look::errorText);
static_assert(shadows == scr::look::shadows && shadowAttr == scr::look::shadowAttr);

}  // namespace scheme
