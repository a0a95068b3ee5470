// An ANSI bulletin restated in the PCBoard or Wildcat dialect, so that the
// layouts' ANSI examples also give the bytes of the other two: every
// ESC[...m of the default colours becomes its @X or @..@ code, the reset
// becomes "@XFF" or nothing, and a PCBoard item begins with "@X00".
#pragma once

#include <map>
#include <string>

namespace kvexport {

inline std::string inDialect(const std::string& ansi, char codes) {
  static const std::map<std::string, std::string> hex = {
      {"0;5;34;47", "F1"}, {"0;5;30;42", "A0"}, {"0;30;47", "70"},   {"0;32;40", "02"},
      {"0;31;40", "04"},   {"0;1;37;40", "0F"}, {"0;1;5;33;40", "8E"}, {"0;37;40", "07"},
      {"0;35;40", "05"},   {"0;1;33;44", "1E"},
  };
  std::string out = codes == 'P' ? "@X00" : "";
  for (size_t at = 0; at < ansi.size();) {
    if (ansi[at] != '\x1b') {
      out += ansi[at++];
      continue;
    }
    const size_t m = ansi.find('m', at);
    const std::string params = ansi.substr(at + 2, m - at - 2);
    at = m + 1;
    if (params == "0") {
      if (codes == 'P') out += "@XFF";
      continue;
    }
    const std::string h = hex.at(params);
    out += codes == 'P' ? "@X" + h : "@" + h + "@";
  }
  return out;
}

}  // namespace kvexport
