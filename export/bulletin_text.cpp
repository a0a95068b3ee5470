/*
 * Appends text to a buffer, widening each line feed to CR LF, so "a\nb" is stored as four bytes.
 */
#include "export/bulletin_text.h"

void BulletinText::put(std::string_view text) {
  size_t from = 0;
  for (;;) {
    size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) break;
    buf_.append(text.substr(from, lf - from));
    buf_ += "\r\n";
    from = lf + 1;
  }
  buf_.append(text.substr(from));
}

void BulletinText::put(char c) {
  if (c == '\n')
    buf_ += "\r\n";
  else
    buf_ += c;
}
