/*
 * Gathers text by copying whole runs between newlines, found with memchr.
 */
#include "export/layouts/bulletin_text.h"

#include <cstring>

void BulletinText::put(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  // An empty view never enters the loop, so its pointer may be null.
  while (at != end) {
    const void* lf = std::memchr(at, '\n', static_cast<size_t>(end - at));
    if (!lf) {
      buf_.append(at, static_cast<size_t>(end - at));
      return;
    }
    const char* const line = static_cast<const char*>(lf);
    buf_.append(at, static_cast<size_t>(line - at));
    buf_ += "\r\n";
    // Steps over the newline, already stored as 13, 10.
    at = line + 1;
  }
}

void BulletinText::put(char c) {
  if (c == '\n')
    buf_ += "\r\n";
  else
    buf_ += c;
}
