// A board switch kept in a file of its own beside KORVELAN.OPT, so that the
// 119 bytes of the options file stay as they are.
//
// The file: one line, "Y" (on) or "N", ended by CR LF. A missing file, an
// empty one or any other first letter is off: boards that never set the
// switch work as they always did. The name is found without regard to
// letter case, as KORVELAN.OPT is. Read from the current directory each
// time, so the batch export and a running Korvelan agree.
#pragma once

// Whether the switch file `name` says "Y".
bool SWITCHON(const char* name);

// Stores the switch as a whole new file that replaces the old one. False
// (the old file unchanged) when it cannot be written.
bool WRITESWITCH(const char* name, bool on);
