// What the Printer paper and Header layouts must produce, built straight
// from their definitions, independent of the writers, with default colours.
#pragma once

#include <string>
#include <vector>

#include "export/layouts/credit_footer.h"
#include "tests/export/simple_expect.h"

namespace kvexport {

// A colour code of the board's dialect: ANSI parameters or the attribute
// in hex.
inline std::string dialectCode(char codes, const char* ansi, const char* hex) {
  return codeOf(codes, ansi, hex);
}

// A negative count gives no blanks. Without the test the cast to size_t would turn it into a huge
// length and the string could not be built. Text wider than its field is therefore left whole,
// unpadded and uncut.
inline std::string spaces(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : ""; }

// `colour` false: the plain file; true: the colour-code file.
inline std::string expectPaper(const ExpectBoard& b, const std::vector<ExpectItem>& items,
                               bool colour) {
  const std::string NL = "\r\n";
  const char c = b.codes;
  // Both arguments name the same colour: in "0;5;34;47" and "F1", blinking and background 7 make
  // the F, and blue makes the 1.
  const std::string edges = dialectCode(c, "0;5;34;47", "F1"), text1 = dialectCode(c, "0;5;30;42", "A0"),
                    text2 = dialectCode(c, "0;30;47", "70"), when = dialectCode(c, "0;32;40", "02"),
                    bbs = dialectCode(c, "0;31;40", "04"), sysop = dialectCode(c, "0;1;37;40", "0F"),
                    title = dialectCode(c, "0;1;5;33;40", "8E"), grey = dialectCode(c, "0;37;40", "07");
  // A line's band depends on its place in the finished list, so the colour is filled in only once
  // all lines are there. The byte must not occur in any item's text, or it would be replaced too.
  const std::string BAND = "\x02";  // stands for the band colour of its line
  const int n = static_cast<int>(b.issuer.size());
  const std::string words = b.sysopWording ? "Brought to you by your SysOp: " : "Brought to you by your host: ";
  const int w = static_cast<int>(words.size());
  auto pad = [](const std::string& s) { return s + spaces(60 - static_cast<int>(s.size())); };

  std::string out;
  bool first = true;
  for (const ExpectItem& it : items) {
    const int d = static_cast<int>(it.date.size()), t = static_cast<int>(it.time.size()),
              tl = static_cast<int>(it.title.size()), bl = static_cast<int>(b.bbsName.size());
    // Left margin that centres the title: with 11 characters it is 24, and 25 blanks follow. An
    // odd blank goes to the right.
    const int a = (60 - tl) / 2;
    std::vector<std::string> lines;
    if (!colour) {
      lines.push_back(pad(""));
      lines.push_back(pad(it.date + spaces(60 - d - t) + it.time));
      // The label is 26 characters, so name and fill share the remaining 34.
      lines.push_back("Bulletin Board News from: " + b.bbsName + spaces(34 - bl));
      // The plain file counts a blank after the issuer into the centring, hence 29 and not 30. An
      // issuer of 8 gets a margin of 10 here and 11 in colour; one of 9 gets 10 in both.
      lines.push_back(pad(spaces((29 - n) / 2) + words + b.issuer + " "));
      lines.push_back(pad(""));
      lines.push_back(spaces(a) + it.title + spaces(60 - a - tl));
      lines.push_back(pad(""));
      for (const std::string& l : it.lines) lines.push_back(pad(l));
      if (first) {
        lines.push_back(pad(""));
        lines.push_back(pad(""));
        lines.push_back(pad(kCreditLine1));
        lines.push_back(pad(kCreditLine2));
      }
      lines.push_back(pad(""));
      lines.push_back(std::string(60, '-'));
      for (const std::string& l : lines) out += "\xB3  O  | " + l + " |  O  \xB3" + NL;
    } else {
      const int left = (30 - n) / 2;
      lines.push_back(BAND + spaces(60));
      lines.push_back(when + it.date + BAND + spaces(60 - d - t) + when + it.time);
      lines.push_back(BAND + "Bulletin Board News from: " + bbs + b.bbsName + BAND + spaces(34 - bl));
      // A margin below zero prints nothing, so it counts as zero in the fill. With an issuer of 9
      // and words of 30: 10 + 30 + 9 + 11 = 60.
      lines.push_back(BAND + spaces(left) + words + sysop + b.issuer + BAND +
                      spaces(60 - (left > 0 ? left : 0) - w - n));
      lines.push_back(BAND + spaces(60));
      lines.push_back(BAND + spaces(a) + title + it.title + BAND + spaces(60 - a - tl));
      lines.push_back(BAND + spaces(60));
      for (const std::string& l : it.lines) lines.push_back(BAND + pad(l));
      if (first) {
        lines.push_back(BAND + spaces(60));
        lines.push_back(BAND + spaces(60));
        // sizeof counts the closing null of the array, and the + 1 takes it out again; this holds
        // only while the credit lines are arrays, not pointers.
        lines.push_back(title + kCreditLine1 + BAND + spaces(60 - int(sizeof kCreditLine1) + 1));
        lines.push_back(title + kCreditLine2 + BAND + spaces(60 - int(sizeof kCreditLine2) + 1));
      }
      lines.push_back(BAND + spaces(60));
      // Carries no band mark, so the rule keeps the colour of the edges.
      lines.push_back(std::string(60, '-'));
      out += startOf(c);
      for (size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        const std::string& band = (i / 3) % 2 == 0 ? text1 : text2;
        for (size_t at = l.find(BAND); at != std::string::npos; at = l.find(BAND, at + band.size()))
          l.replace(at, 1, band);
        // The edge colour is set again after the text, since the line may end in a band or title
        // colour. Unlike the plain row, no blank stands before the right-hand bar.
        out += edges + "\xB3  O  | " + l + edges + "|  O  \xB3" + grey + NL;
      }
      out += resetOf(c);
      if (!b.more.empty()) out += b.more + NL;
    }
    first = false;
  }
  return out;
}

// The Header layout, likewise.
inline std::string expectHeader(const ExpectBoard& b, const std::vector<ExpectItem>& items,
                                bool colour) {
  const std::string NL = "\r\n";
  const char c = b.codes;
  // Gives empty codes for the plain file, so one set of lines below serves both files.
  auto k = [&](const char* ansi, const char* hex) { return colour ? dialectCode(c, ansi, hex) : ""; };
  const std::string sep = k("0;35;40", "05"), text = k("0;1;33;44", "1E"), when = k("0;32;40", "02"),
                    bbs = k("0;31;40", "04"), sysop = k("0;1;37;40", "0F"),
                    title = k("0;1;5;33;40", "8E"), grey = k("0;37;40", "07");
  auto dbl = [](int n) { return std::string(static_cast<size_t>(n), '\xCD'); };
  // Going back to grey on black first keeps the blue background of the text out of the margin.
  const std::string ind = grey + "      ";
  std::string out;
  bool first = true;
  for (const ExpectItem& it : items) {
    const int d = static_cast<int>(it.date.size()), t = static_cast<int>(it.time.size());
    if (colour) out += startOf(c);
    out += ind + sep + "\xC9" + dbl(21) + "\xBB" + grey + spaces(19) + sep + "\xC9" + dbl(13) + "\xBB" + NL;
    // The fills keep the boxes closed: 2 + 16 + 3 = 21 for a date of 16 characters, and 1 + 8 + 4
    // = 13 for a time of 8, the inner widths of the rows above and below.
    out += sep + dbl(6) + "\xB9" + when + "  " + it.date + grey + spaces(19 - d) + sep + "\xCC" +
           dbl(19) + "\xB9" + when + " " + it.time + spaces(12 - t) + sep + "\xCC" + dbl(6) + NL;
    out += ind + sep + "\xC8" + dbl(21) + "\xBC" + grey + spaces(19) + sep + "\xC8" + dbl(13) + "\xBC" + NL + NL;
    out += ind + text + "Bulletin Board News from:  " + bbs + b.bbsName + NL;
    out += ind + text + "Issued by: Your " + (b.sysopWording ? "SysOp, " : "host, ") + sysop + b.issuer + NL + NL;
    out += ind + text + "Concerning:  " + title + it.title + NL + NL;
    for (const std::string& l : it.lines) out += ind + text + l + NL;
    if (first) {
      // The first credit line has its margin written out because grey is already set before the
      // blank lines; the second follows a title colour and needs ind.
      out += grey + NL + NL + "      " + title + kCreditLine1 + NL + ind + title + kCreditLine2 + NL + NL;
    }
    out += sep + dbl(60) + NL;
    if (colour) {
      out += resetOf(c);
      out += NL + NL;
      // Comes after the reset and only in the colour file; the plain file ends each item with a
      // single empty line.
      if (!b.more.empty()) out += b.more + NL;
    } else {
      out += NL;
    }
    first = false;
  }
  return out;
}

}  // namespace kvexport
