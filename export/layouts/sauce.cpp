/*
 * Builds the end mark and 128-byte record that close the ANSI bulletin, and today's date for it.
 */
#include "export/layouts/sauce.h"

#include <ctime>

namespace {

void putText(std::string& rec, size_t at, size_t size, std::string_view text, char pad) {
  for (size_t i = 0; i < size; ++i) rec[at + i] = i < text.size() ? text[i] : pad;
}

void putLe(std::string& rec, size_t at, size_t size, uint32_t v) {
  // The lowest byte goes first: 80 in two bytes gives 0x50, 0x00.
  for (size_t i = 0; i < size; ++i) rec[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string SAUCETAIL(const SauceFields& f) {
  // Starting from zeros settles the fields not set below.
  std::string rec(kSauceSize, '\0');
  putText(rec, 0, 5, "SAUCE", ' ');
  putText(rec, 5, 2, "00", ' ');
  putText(rec, 7, 35, f.title, ' ');
  putText(rec, 42, 20, f.author, ' ');
  putText(rec, 62, 20, f.group, ' ');
  putText(rec, 82, 8, f.date, ' ');
  putLe(rec, 90, 4, f.fileSize);
  rec[94] = 1;
  rec[95] = 1;
  putLe(rec, 96, 2, 80);
  putLe(rec, 98, 2, f.rows);
  rec[105] = 0;
  putText(rec, 106, 22, "IBM VGA", '\0');
  return "\x1A" + rec;
}

std::string SAUCETODAY() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  // Eight digits and the closing NUL fit the 16 bytes.
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}
