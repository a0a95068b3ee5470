// Memo text of a news item: lines joined with line feeds, one end mark.
#include "news/memo_text.h"

#include <cstring>

std::string MEMOTEXTOF(const std::vector<std::string>& lines) {
  std::string text;
  if (lines.empty()) return text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  text += '\x1A';
  return text;
}

std::vector<std::string> MEMOLINESOF(const char* text) {
  std::vector<std::string> lines;
  if (text == nullptr) return lines;
  const char* p = text;
  while (*p != '\0') {
    const char* lf = std::strchr(p, '\n');
    if (lf == nullptr) {
      lines.emplace_back(p);
      break;
    }
    lines.emplace_back(p, lf);
    p = lf + 1;
  }
  return lines;
}
