// What the Simple layout must produce, built straight from its definition,
// independent of the writer: the expected bulletin bytes for a list of
// items, with the default Simple colours.
#pragma once

#include <string>
#include <vector>

#include "export/credit_footer.h"

namespace kvexport {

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
  auto code = [&](const char* ansi, const char* hex) {
    std::string code;
    if (b.codes == 'A') {
      code.append("\x1b[").append(ansi).append("m");
    } else if (b.codes == 'P') {
      code.append("@X").append(hex);
    } else {
      code.append("@").append(hex).append("@");
    }
    return code;
  };
  const std::string text = code("0;1;33;44", "1E"), bbs = code("0;31;40", "04"),
                    sysop = code("0;1;37;40", "0F"), title = code("0;1;5;33;40", "8E"),
                    when = code("0;32;40", "02"), rule = code("0;35;40", "05");
  const std::string start = b.codes == 'P' ? "@X00" : "";
  const std::string reset = b.codes == 'A' ? "\x1b[0m" : b.codes == 'P' ? "@XFF" : "";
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
