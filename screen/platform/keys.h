// PC BIOS key codes: scan code in the high byte, character in the low byte.
// These are the codes the program's tables use; the backends deliver them.
#pragma once
#include <cstdint>

namespace scr::key {

inline constexpr uint16_t Esc = 0x011B;
inline constexpr uint16_t Enter = 0x1C0D;
inline constexpr uint16_t CtrlEnter = 0x1C0A;
inline constexpr uint16_t AltEnter = 0x1C00;
inline constexpr uint16_t Tab = 0x0F09;
inline constexpr uint16_t ShiftTab = 0x0F00;
inline constexpr uint16_t Backspace = 0x0E08;
inline constexpr uint16_t CtrlBackspace = 0x0E7F;
inline constexpr uint16_t AltBackspace = 0x0E00;
inline constexpr uint16_t Space = 0x3920;

inline constexpr uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
inline constexpr uint16_t Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100;
inline constexpr uint16_t Ins = 0x5200, Del = 0x5300;

inline constexpr uint16_t CtrlLeft = 0x7300, CtrlRight = 0x7400;
inline constexpr uint16_t CtrlEnd = 0x7500, CtrlPgDn = 0x7600, CtrlHome = 0x7700;
inline constexpr uint16_t CtrlPgUp = 0x8400, CtrlUp = 0x8D00, CtrlDown = 0x9100;
inline constexpr uint16_t CtrlIns = 0x9200, CtrlDel = 0x9300, CtrlTab = 0x9400;

inline constexpr uint16_t AltHome = 0x9700, AltUp = 0x9800, AltPgUp = 0x9900;
inline constexpr uint16_t AltLeft = 0x9B00, AltRight = 0x9D00, AltEnd = 0x9F00;
inline constexpr uint16_t AltDown = 0xA000, AltPgDn = 0xA100, AltIns = 0xA200;
inline constexpr uint16_t AltDel = 0xA300;

inline constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00;
inline constexpr uint16_t F5 = 0x3F00, F6 = 0x4000, F7 = 0x4100, F8 = 0x4200;
inline constexpr uint16_t F9 = 0x4300, F10 = 0x4400, F11 = 0x8500, F12 = 0x8600;
// Shift-F1..F10 0x5400.., Ctrl- 0x5E00.., Alt- 0x6800..; F11/F12 below.
inline constexpr uint16_t ShiftF1 = 0x5400, CtrlF1 = 0x5E00, AltF1 = 0x6800;
inline constexpr uint16_t ShiftF11 = 0x8700, ShiftF12 = 0x8800;
inline constexpr uint16_t CtrlF11 = 0x8900, CtrlF12 = 0x8A00;
inline constexpr uint16_t AltF11 = 0x8B00, AltF12 = 0x8C00;

// Ctrl-letters carry the letter's scan code.
inline constexpr uint16_t CtrlD = 0x2004, CtrlE = 0x1205, CtrlG = 0x2207;
inline constexpr uint16_t CtrlH = 0x2308, CtrlM = 0x320D, CtrlR = 0x1312;
inline constexpr uint16_t CtrlS = 0x1F13, CtrlT = 0x1414, CtrlU = 0x1615;
inline constexpr uint16_t CtrlY = 0x1519;

// A typed character that code page 437 has no form for (the euro sign, a
// dash): '?' under a scan code no key has, so that a field or the editor
// types '?' and can say why.
inline constexpr uint16_t NoCp437 = 0xF03F;

// Mouse reports (screen/platform/mouse.h): scan codes no key has, no
// character.
inline constexpr uint16_t Click = 0xF100, WheelUp = 0xF200, WheelDown = 0xF300;
inline bool isMouse(uint16_t code) { return code == Click || code == WheelUp || code == WheelDown; }

inline constexpr uint16_t AltC = 0x2E00, AltE = 0x1200, AltF = 0x2100, AltX = 0x2D00;

// Scan code of a printable ASCII character on the US layout (0 if none).
uint8_t scanCode(char c);
// The code of a typed character: ASCII with its scan code, CP437 bytes
// above 127 with scan code 0.
uint16_t forChar(uint8_t c);
// Ctrl-letter: 'a'..'z' or 'A'..'Z' -> scan code + 1..26.
uint16_t ctrl(char letter);
// Alt-letter or Alt-digit: scan code, character 0 (Alt-1..Alt-0 0x7800..0x8100).
uint16_t alt(char c);
// F1..F12 (n = 1..12).
uint16_t fn(int n);

// The character part, and whether the key is an ordinary typed character.
inline uint8_t charOf(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }
inline uint8_t scanOf(uint16_t code) { return static_cast<uint8_t>(code >> 8); }

}  // namespace scr::key
