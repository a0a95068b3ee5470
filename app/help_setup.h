// Help at start: find KORVELAN.HLP and, when it is there, install the help
// hook of the screen layer with F1 as the help key. A missing file leaves
// help uninstalled and F1 an ordinary key.
#pragma once

#include <string>

inline constexpr const char* kHelpFileName = "KORVELAN.HLP";

// Where the help file is: a name with a directory is taken unchanged; a bare
// name is looked for in the current directory, then in each directory of
// path (split at ':'), then in dataDir. Empty when it is nowhere.
std::string FINDHELPFILE(const std::string& name, const char* path, const std::string& dataDir);

// The installed data directory DEFINEHELP looks in last (the program's
// ../share/korvelan); none until set.
void SETHELPDATADIR(const std::string& dir);

// Looks for the help file once and installs the help hook when found.
void DEFINEHELP();

// The full name (with its directory) found by DEFINEHELP, empty when help
// is not installed.
const std::string& helpFilePath();
