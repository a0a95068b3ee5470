// What the Simple layout must produce, the reference bulletin put together
// line by line apart from the writer: the expected bytes for a list of
// items, with the default Simple colours.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "export/layouts/credit_footer.h"

namespace kvexport {

// The code of an attribute (given as ANSI parameters and as two hex
// digits) in a dialect, restated here from the dialects' definitions.
inline std::string codeOf(char codes, const char* ansi, const char* hex) {
  const int attr = std::stoi(hex, nullptr, 16);
  switch (codes) {
    case 'A': return std::string("\x1b[") + ansi + "m";
    case 'P': return std::string("@X") + hex;
    case 'W': return std::string("@") + hex + "@";
    case 'R': {
      char code[8];
      std::snprintf(code, sizeof code, "|%02d|%02d", attr & 15,
                    ((attr & 0x80) ? 24 : 16) + ((attr >> 4) & 7));
      return code;
    }
    default: {  // 'S'
      const char* letters = "KBGCRMYW";
      const char* digits = "04261537";  // background digit by PC colour
      std::string out = "\x01N";
      if (attr & 0x08) out += "\x01H";
      if (attr & 0x80) out += "\x01I";
      out += std::string("\x01") + letters[attr & 7];
      out += std::string("\x01") + digits[(attr >> 4) & 7];
      return out;
    }
  }
}
inline std::string startOf(char codes) { return codes == 'P' ? "@X00" : ""; }
inline std::string resetOf(char codes) {
  switch (codes) {
    case 'A': return "\x1b[0m";
    case 'P': return "@XFF";
    case 'R': return "|07|16";
    case 'S': return "\x01N";
    default: return "";
  }
}

struct ExpectItem {
  std::string title, time, date;
  std::vector<std::string> lines;
};

struct ExpectBoard {
  std::string bbsName = "Your BBS";
  std::string issuer = "Your Name";  // the name the item is presented with
  bool sysopWording = true;
  char codes = 'A';
  std::string more;      // written after every item when not empty
};

inline std::string expectPlain(const ExpectBoard& b, const std::vector<ExpectItem>& items) {
  const std::string NL = "\r\n";
  std::string out;
  bool first = true;
  for (const ExpectItem& it : items) {
    out += "Bulletin Board News from: " + b.bbsName + NL;
    out += std::string("Brought to you by ") + (b.sysopWording ? "your SysOp: " : "your host:  ") +
           b.issuer + " " + NL;
    out += "at " + it.time + " on " + it.date + NL + NL;
    out += "Subject:  " + it.title + NL + NL;
    for (const std::string& l : it.lines) out += l + NL;
    if (first) out += NL + kCreditLine1 + NL + kCreditLine2 + NL + NL;
    out += std::string(60, '=') + NL;
    first = false;
  }
  return out;
}

// The colour-code file; for 'P' and 'W' it is the only file.
inline std::string expectColour(const ExpectBoard& b, const std::vector<ExpectItem>& items) {
  const std::string NL = "\r\n";
  auto code = [&](const char* ansi, const char* hex) { return codeOf(b.codes, ansi, hex); };
  const std::string text = code("0;1;33;44", "1E"), bbs = code("0;31;40", "04"),
                    sysop = code("0;1;37;40", "0F"), title = code("0;1;5;33;40", "8E"),
                    when = code("0;32;40", "02"), rule = code("0;35;40", "05");
  const std::string start = startOf(b.codes);
  const std::string reset = resetOf(b.codes);
  std::string out;
  bool first = true;
  for (const ExpectItem& it : items) {
    out += start + text + "Bulletin Board News from: " + bbs + b.bbsName + NL;
    out += text + "Brought to you by " + (b.sysopWording ? "your SysOp: " : "your host:  ") +
           sysop + b.issuer + " " + NL;
    out += text + " at " + when + it.time + text + " on " + when + it.date + NL + NL;
    out += text + "Subject:  " + title + it.title + NL + NL;
    out += text;
    for (const std::string& l : it.lines) out += l + NL;
    if (first) out += title + NL + kCreditLine1 + NL + kCreditLine2 + NL + NL;
    out += rule + std::string(60, '=') + NL + reset;
    if (!b.more.empty()) out += b.more + NL;
    first = false;
  }
  return out;
}

}  // namespace kvexport
