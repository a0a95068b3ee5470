#include "export/layouts/item_lines.h"

std::vector<std::string_view> ITEMLINES(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, lf - from));
    from = lf + 1;
  }
  return lines;
}

void PUTITEMTEXT(BulletinText& out, std::string_view text) {
  // Within the text a line feed is a line end; only the last line may
  // lack one.
  out.put(text);
  if (!text.empty() && text.back() != '\n') out.nl();
}
