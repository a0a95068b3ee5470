// A news item's text as the memo file takes it: the lines in order, each
// followed by one line feed (10, no carriage return), and one 0x1A after the
// last. Lines keep their trailing blanks; empty lines, also at the end, stay.
#pragma once

#include <string>
#include <vector>

// The text handed to TFDMEMOWRITE for these lines. No lines give the empty
// text, which stores nothing.
std::string MEMOTEXTOF(const std::vector<std::string>& lines);

// The lines of a text as TFDMEMOREAD hands it back (NUL-terminated, without
// the end mark): split at line feeds; a line feed at the very end ends the
// last line and starts no further one. The empty text has no lines.
std::vector<std::string> MEMOLINESOF(const char* text);
