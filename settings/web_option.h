// The board's web export switch, kept in a file of its own beside
// KORVELAN.OPT so that the 119 bytes of the options file stay as they are.
//
// KORVELAN.WEB in the data directory: one line, "Y" (the exports write the
// web page and the feed beside the bulletins) or "N", ended by CR LF. A
// missing file, an empty one or any other first letter is "N": boards that
// never set the switch export as they always did. The name is found without
// regard to letter case, as KORVELAN.OPT is.
#pragma once

inline constexpr const char* WebOptionFileName = "KORVELAN.WEB";

// Whether the exports write the web files; read from the current directory
// each time, so the batch export and a running Korvelan agree.
bool WEBEXPORTON();

// Stores the switch as a whole new file that replaces the old one. False
// (the old file unchanged) when it cannot be written.
bool WRITEWEBOPTION(bool on);
