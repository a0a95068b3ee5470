/*
 * Turns the argument words into a CommandLine in one pass, without printing or exiting. Options
 * with a name of their own are handled on the spot, words that start with a single "-" or with "/"
 * are gathered for PARSESWITCHES after the loop, and the rest set the error text. A bad word does
 * not stop the pass: later words are still read, but the error keeps the first complaint. The
 * usage and help texts are built here too.
 */
#include "app/command_line.h"

#include <cctype>
#include <cstring>

#include "db/tfexit.h"

namespace {

// "--name" or "--name=value": the value after "=", or nullptr.
bool longOption(const char* arg, const char* name, const char** inlineValue) {
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return false;
  // A null value tells the caller to take the next word. "--export=" gives an empty string
  // instead, so no further word is used and exportTarget refuses it.
  if (arg[n] == '\0') {
    *inlineValue = nullptr;
    return true;
  }
  // A matching prefix is not enough: "--exports" must not pass for "--export".
  if (arg[n] != '=') return false;
  *inlineValue = arg + n + 1;
  return true;
}

// A conference number (0-9999) or "all", letter case ignored; empty when
// the text is neither.
std::string exportTarget(const char* text) {
  std::string t(text);
  std::string lower;
  for (char c : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "all") return "all";
  // At most four characters also keeps std::stoi below within range, and it would throw on an
  // empty text.
  if (t.empty() || t.size() > 4) return {};
  for (char c : t)
    if (c < '0' || c > '9') return {};
  // Through a number and back, so that leading zeros go: "0007" becomes "7".
  return std::to_string(std::stoi(t));
}

}  // namespace

// Reading starts at args[0], so the program's own name must not be among the words. A null entry
// reads as an empty word, which is an error.
CommandLine PARSECOMMANDLINE(int argc, const char* const* args) {
  CommandLine cl;
  std::vector<const char*> rest;
  for (int i = 0; i < argc; ++i) {
    const char* a = args[i] ? args[i] : "";
    const char* value = nullptr;
    if (std::strcmp(a, "--help") == 0) {
      cl.help = true;
    } else if (std::strcmp(a, "--version") == 0) {
      cl.version = true;
    } else if (std::strcmp(a, "--no-mouse") == 0) {
      cl.noMouse = true;
    } else if (std::strcmp(a, "-d") == 0) {
      if (i + 1 >= argc || !args[i + 1] || !*args[i + 1]) {
        if (cl.error.empty()) cl.error = "-d needs a directory";
        continue;
      }
      cl.dataDir = args[++i];
    } else if (longOption(a, "--export", &value)) {
      // The next word is taken whatever it begins with: "--export -m" reports "-m" as a bad target
      // and sets no switch.
      if (!value) value = i + 1 < argc && args[i + 1] ? args[++i] : "";
      const std::string target = exportTarget(value);
      if (target.empty()) {
        if (cl.error.empty())
          cl.error = std::string("--export needs a conference number or \"all\", not \"") +
                     value + "\"";
        continue;
      }
      cl.exports.push_back(target);
    } else if (std::strncmp(a, "--", 2) == 0) {
      // A long option it does not know is most likely a typo of one it does.
      if (cl.error.empty()) cl.error = std::string("unknown option ") + a;
    } else if (a[0] != '-' && a[0] != '/') {
      if (cl.error.empty()) cl.error = std::string("unexpected argument ") + a;
    } else {
      // A lone "-" and a bare path such as "/srv/news" land here too, as switch groups.
      rest.push_back(a);
    }
  }
  cl.switches = PARSESWITCHES(static_cast<int>(rest.size()), rest.data());
  return cl;
}

const char* KORVELANUSAGE() {
  return "Usage: korvelan [-d DIR] [-b] [-c] [-m] [--no-mouse]\n"
         "       korvelan [-d DIR] --export CONF|all\n"
         "       korvelan --help | --version\n";
}

// Starts from KORVELANUSAGE so that the usage lines exist only once; helpDir comes last because it
// completes the closing sentence.
std::string KORVELANHELP(const std::string& helpDir) {
  std::string text = KORVELANUSAGE();
  text +=
      "\n"
      "The news manager of a bulletin board: a full-screen program on the\n"
      "terminal or, with --export, a batch run that writes bulletins without one.\n"
      "\n"
      "  -d DIR         the data directory: the tables, KORVELAN.OPT and\n"
      "                 database.err are there, and a relative conference path\n"
      "                 is taken from it. Korvelan changes into DIR at start.\n"
      "                 Default: $KORVELAN_DIR, else the current directory.\n"
      "  --export CONF  export conference CONF (a number, or \"all\" for every\n"
      "                 conference in number order) with all its items, as F10\n"
      "                 on the first page of the interactive export, then end.\n"
      "                 May be given more than once. Needs no terminal.\n"
      "  -m             monochrome screen; -b and -c are accepted and change\n"
      "                 nothing (switch letters may be grouped: -bm, /B /M)\n"
      "  --no-mouse     leave the mouse to the terminal (by default a click\n"
      "                 opens or selects what it is on, and the wheel scrolls,\n"
      "                 where the terminal reports them)\n"
      "  --help         show this text\n"
      "  --version      show the name and version\n"
      "\n"
      "--export prints one line per conference on standard output, errors on\n"
      "standard error.\n"
      "\n";
  text += EXITCODEHELP();
  text +=
      "\n"
      "F1 shows help from the help file KORVELAN.HLP, looked for in the data\n"
      "directory, then in each directory of PATH, then in\n"
      "../share/korvelan/ beside the program: ";
  text += helpDir;
  text += "\n";
  return text;
}
