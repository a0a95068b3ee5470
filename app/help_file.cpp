/*
 * Reads a help file held whole in memory and cuts pages out of it. A lookup by number or name goes
 * through scanIndex to a text's offset; page() reads lines from there with readLine and hands each
 * to showLine, which resolves the markup into text and links. A page's next offset is given back
 * to page() to go on. Nothing is cached between calls, so load() or setBytes() must come first.
 */
#include "app/help_file.h"

#include <fcntl.h>

#include <cstdint>
#include <string>

#include "os/file.h"

namespace {

constexpr size_t kLineBytes = 79;
constexpr size_t kRecordBytes = 32;
constexpr size_t kNameBytes = 26;

// The top byte is widened to unsigned first, since 0x80 or more shifted by 24 would not fit an
// int.
uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// A line as shown: carets resolved into text and links, CR back to column 0.
void showLine(const std::string& raw, int row, HelpPage& page) {
  std::string text;
  size_t col = 0;
  // Writes over what a CR went back across and appends past the end: "ab", CR, "X" shows "Xb".
  auto put = [&](char c) {
    if (col < text.size())
      text[col] = c;
    else
      text.push_back(c);
    ++col;
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      col = 0;
    } else if (c == '^' && i + 1 < raw.size() && raw[i + 1] == '^') {
      put('^');
      ++i;
    } else if (c == '^') {
      size_t end = raw.find('^', i + 1);
      if (end == std::string::npos) end = raw.size();  // unclosed: up to the line end
      std::string name = raw.substr(i + 1, end - i - 1);
      // "See ^Files^" in row 2 gives a link at column 4, length 5. Past the limit the name is
      // still shown, only without a link.
      if (static_cast<int>(page.links.size()) < kHelpMaxLinks)
        page.links.push_back({row, static_cast<int>(col), static_cast<int>(name.size()), name});
      for (char n : name) put(n);
      i = end;
    } else {
      put(c);
    }
  }
  page.lines.push_back(text);
}

}  // namespace

bool HelpFile::load(const std::string& path) {
  // Emptied first, so that after a failed open the lookups find no signature and return empty.
  bytes_.clear();
  const os::Fd fd = os::open(path.c_str(), O_RDONLY);
  if (!fd) return false;
  // Positions in the file are 32-bit: a larger file is refused.
  std::string all;
  const bool ok = os::readToEnd(fd.get(), all, UINT32_MAX);
  bytes_.assign(all.begin(), all.end());
  return ok;
}

bool HelpFile::readLine(uint32_t& pos, std::string& line) const {
  line.clear();
  if (pos >= bytes_.size()) return false;
  // A longer line is split, not cut: 100 bytes come back as 79 and then 21.
  while (pos < bytes_.size() && line.size() < kLineBytes) {
    if (bytes_[pos] == 0x1A) {  // end of a DOS text
      // Moving to the end makes the next call return false, so nothing after the mark is read as
      // text.
      pos = static_cast<uint32_t>(bytes_.size());
      return !line.empty();
    }
    char c = static_cast<char>(bytes_[pos++]);
    line.push_back(c);
    if (c == '\n') break;
  }
  return true;
}

bool HelpFile::signatureOk() const {
  return bytes_.size() >= 2 && bytes_[0] == '*' && bytes_[1] == 'I';
}

template <class Match>
std::optional<uint32_t> HelpFile::scanIndex(Match match) const {
  if (!signatureOk()) return std::nullopt;
  uint32_t pos = 0;
  std::string signature;
  // Read only to move pos to the first index record.
  readLine(pos, signature);
  // A record cut short by the end of the file is not looked at.
  for (size_t at = pos; at + kRecordBytes <= bytes_.size(); at += kRecordBytes) {
    const uint8_t* rec = &bytes_[at];
    uint32_t offset = le32(rec + 28);
    if (offset == 0xFFFFFFFFu) break;
    uint16_t number = static_cast<uint16_t>(rec[0] | (rec[1] << 8));
    // The bound holds the name inside its field when no NUL ends it.
    size_t len = 0;
    while (len < kNameBytes && rec[2 + len] != 0) ++len;
    std::string name(reinterpret_cast<const char*>(rec + 2), len);
    if (match(number, name)) return offset;
  }
  return std::nullopt;
}

std::optional<uint32_t> HelpFile::find(uint16_t category) const {
  return scanIndex([&](uint16_t n, const std::string&) { return n == category; });
}

std::optional<uint32_t> HelpFile::find(const std::string& name) const {
  return scanIndex([&](uint16_t, const std::string& n) { return sameName(n, name); });
}

HelpPage HelpFile::page(uint32_t offset) const {
  HelpPage page;
  uint32_t pos = offset;
  std::string line;
  while (readLine(pos, line)) {
    if (line.rfind("*P", 0) == 0) {
      // Another page follows unless the text ends right here.
      uint32_t peek = pos;
      // Read through a copy of the position, so page.next stays at the start of the following
      // page.
      std::string after;
      if (readLine(peek, after) && after.rfind("*E", 0) != 0) page.next = pos;
      break;
    }
    if (line.rfind("*E", 0) == 0) break;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // The count of lines so far is this line's row, because showLine adds exactly one line, even
    // for a blank one.
    showLine(line, static_cast<int>(page.lines.size()), page);
  }
  return page;
}
