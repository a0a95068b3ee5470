// The UTF-8 copy of the ANSI colour bulletin, for callers whose terminals
// speak UTF-8 (written when settings/bulletin_switches.h says so).
//
// Name: the conference's path and ANSI name, its extension replaced by
// ".UTF8.ANS" (NEWS.ANS and NEWS both give NEWS.UTF8.ANS). When that is
// also a bulletin's or a web file's name the copy is not written.
//
// Bytes: the bulletin's bytes one for one, as they are where the decoder
// (export/layouts/bulletin_decode.h) reads a control or ASCII: NUL, BEL, BS, TAB,
// LF, CR, SUB, ESC and 0x20-0x7E. Every other byte, 0x80-0xFF and the
// C0 bytes a PC shows as glyphs (and 0x7F), becomes the UTF-8 form of its
// CP437 glyph (text/cp437.h). The escapes therefore stay as they were, and
// the copy decodes (BulletinCharset::Utf8) to the bulletin's very cells.
// Byte by byte: a bulletin may be converted in pieces of any size.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 copy of `cp437` to `out`.
void UTF8COPY(std::string_view cp437, std::string& out);

// The copy's name for a conference path and ANSI name; empty when the ANSI
// name is blank.
std::string UTF8COPYNAME(std::string_view path, std::string_view ansiName);
