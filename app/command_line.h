// Korvelan's command line: the options of their own (-d DIR, --export CONF,
// --no-mouse, --help, --version, each with its argument as the next word or after "="
// for the long ones), and the DOS switch groups in every other argument
// that begins with "-" or "/". Another long option ("--...") or an argument
// that is neither is an error.
#pragma once

#include <string>
#include <vector>

#include "app/switches.h"

struct CommandLine {
  DisplaySwitches switches;
  std::string dataDir;               // -d; empty when not given
  std::vector<std::string> exports;  // --export arguments: numbers or "all"
  bool help = false;
  bool version = false;
  bool noMouse = false;  // --no-mouse: clicks and the wheel not asked for
  std::string error;  // what is wrong with the line; empty when nothing
};

CommandLine PARSECOMMANDLINE(int argc, const char* const* args);

// The usage lines, ending in a line end.
const char* KORVELANUSAGE();

// The whole --help text; helpDir is where the installed help file is
// looked for.
std::string KORVELANHELP(const std::string& helpDir);
