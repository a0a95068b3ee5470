// Korvelan's command-line switches: groups beginning with "-" or "/", each
// following character one switch letter in any case (-bm, /B /M and -b -m
// mean the same). Unknown letters and other arguments are ignored silently.
#pragma once

struct DisplaySwitches {
  bool bios = false;  // b: output through the display services
  bool snow = false;  // c: snow suppression on a colour graphics adapter
  bool mono = false;  // m: monochrome attribute mapping
};

// The switches in args (the arguments after the program name).
DisplaySwitches PARSESWITCHES(int argc, const char* const* args);
