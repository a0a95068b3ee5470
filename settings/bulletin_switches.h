// Two more switches of the colour bulletin, each a file of its own beside
// KORVELAN.OPT (settings/switch_file.h: one line "Y" or "N", CR LF; missing
// means off, so bulletins stay byte for byte as they were):
//
//   KORVELAN.UTF  "Y": every export of an ANSI board also writes a UTF-8
//                 copy of the colour bulletin (export/layouts/utf8_copy.h)
//   KORVELAN.SAU  "Y": the ANSI colour bulletin ends with a SAUCE record
//                 (export/layouts/sauce.h)
#pragma once

inline constexpr const char* Utf8CopyFileName = "KORVELAN.UTF";
inline constexpr const char* SauceFileName = "KORVELAN.SAU";

bool UTF8COPYON();
bool SAUCEON();
