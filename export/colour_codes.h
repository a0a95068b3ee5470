// Colour codes of the three bulletin dialects, chosen by the board's
// `Codes` letter: "A" ANSI escape sequences, "P" PCBoard @X codes,
// "W" Wildcat @..@ codes. Any other letter writes nothing at all.
//
// A text attribute is foreground in bits 0-3, background in bits 4-6 and
// blink in bit 7.
//   ANSI     ESC "[" "0;" ["1;" fg 9-15] ["5;" blink] fg "%02u;" bg "%02um"
//            (dark grey 8 is written as plain 37, like light grey)
//   PCBoard  "@X%02X" of the whole byte; item start "@X00", reset "@XFF"
//   Wildcat  "@%02X@" of the whole byte; no start, no reset
//   ANSI reset is ESC "[0m", four bytes; ANSI has no start code.
#pragma once

#include <cstdint>

#include "export/bulletin_text.h"

// Switches to `attr`; a complete code every time, never shortened.
void PUTCOLOR(BulletinText& out, char codes, uint8_t attr);
// Start-of-item code (PCBoard only).
void PUTSTART(BulletinText& out, char codes);
// End-of-item reset code (ANSI and PCBoard).
void PUTRESET(BulletinText& out, char codes);
