// Colour codes of the five bulletin dialects, chosen by the board's
// `Codes` letter: "A" ANSI escape sequences, "P" PCBoard @X codes,
// "W" Wildcat @..@ codes, "R" pipe codes, "S" Ctrl-A codes. Any other
// letter writes nothing at all.
//
// A text attribute is foreground in bits 0-3, background in bits 4-6 and
// blink in bit 7.
//   ANSI     ESC "[" "0;" ["1;" fg 9-15] ["5;" blink] fg "%02u;" bg "%02um"
//            (dark grey 8 is written as plain 37, like light grey)
//   PCBoard  "@X%02X" of the whole byte; item start "@X00", reset "@XFF"
//   Wildcat  "@%02X@" of the whole byte; no start, no reset
//   Pipe     "|%02u" of the foreground (PC number 00-15), then
//            "|%02u" of 16 + background, or 24 + background with blink;
//            reset "|07|16", no start
//   Ctrl-A   byte 1 before each letter: N, H (fg 8-15), I (blink), the
//            foreground letter K B G C R M Y W of fg & 7, the background
//            digit in ANSI order (0 4 2 6 1 5 3 7); reset 1 N, no start
//   ANSI reset is ESC "[0m", four bytes; ANSI has no start code.
// "A" writes two files (codes and a plain copy); every other dialect one.
#pragma once

#include <cstdint>

#include "export/layouts/bulletin_text.h"

// The letters of the dialects, in the order of the board screen's list.
inline constexpr char kDialectLetters[] = "APWRS";

// True for a letter that names a dialect.
constexpr bool KNOWNCODES(char codes) {
  return codes == 'A' || codes == 'P' || codes == 'W' || codes == 'R' || codes == 'S';
}
// What Export and View show, before anything is touched, when the board
// settings name no dialect.
inline constexpr const char* MSG_NO_DIALECT = "Codes must be A, P, W, R or S: see File, BBS";

// Switches to `attr`; a complete code every time, never shortened.
void PUTCOLOR(BulletinText& out, char codes, uint8_t attr);
// Start-of-item code (PCBoard only).
void PUTSTART(BulletinText& out, char codes);
// End-of-item reset code (ANSI, PCBoard, pipe and Ctrl-A).
void PUTRESET(BulletinText& out, char codes);
