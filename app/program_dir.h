// Where the running program's executable lives, so that its installed files
// (../share/korvelan/ beside it) are found whatever the install prefix.
#pragma once

#include <string>

// The directory of the executable, without a trailing "/": from the system's
// link to the running executable, else from argv0 (a path, or a name looked
// up in PATH). Empty when it cannot be told. Call before changing directory.
std::string PROGRAMDIR(const char* argv0);

// The directory the installed help file is looked for in: programDir's
// ../share/korvelan, simplified where it exists; empty without programDir.
std::string INSTALLEDDATADIR(const std::string& programDir);
