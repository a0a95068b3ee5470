// Board texts (code page 437 bytes) as text of a web page or a feed: each
// byte's glyph in UTF-8, with the characters that would start markup
// escaped, so that no news text can add an element or end a section.
// The same escaping serves HTML and XML; every C0 byte becomes its CP437
// glyph (XML admits no C0 controls), except the line feed and tab that
// `keepLines` lets through for plain text.
#pragma once

#include <string>
#include <string_view>

void PUTWEBTEXT(std::string& out, std::string_view cp437, bool keepLines = false);
std::string WEBTEXT(std::string_view cp437, bool keepLines = false);

// The UTF-8 form of one code point.
void PUTUTF8(std::string& out, char32_t ch);
