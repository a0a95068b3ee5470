// KORVELAN.HLP: the help texts, one per help category.
//
//   signature line   first line, <= 79 bytes with its LF, begins "*I"
//   index            32-byte records from the byte after the signature:
//                      0  2  category number, little-endian
//                      2 26  category name, NUL-terminated (<= 25 chars)
//                     28  4  offset of the text from the file start,
//                            little-endian; 0xFFFFFFFF ends the index
//                    (the index also ends at the end of the file)
//   texts            lines ended by LF (CR returns to column 0), each read
//                    as at most 79 bytes with its LF; "*P" ends a page,
//                    "*E" or the end of the file ends the text; in a shown
//                    line "^^" is one caret and ^name^ a cross-reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HelpLink {
  int row = 0, col = 0, length = 0;
  std::string name;  // the category it leads to
};

struct HelpPage {
  std::vector<std::string> lines;
  std::vector<HelpLink> links;  // at most 32, in reading order
  // Where the next page starts; empty when this is the text's last page.
  std::optional<uint32_t> next;
};

inline constexpr int kHelpMaxLinks = 32;

class HelpFile {
 public:
  // The file's bytes; false when it cannot be read.
  bool load(const std::string& path);
  void setBytes(std::vector<uint8_t> bytes) { bytes_ = std::move(bytes); }

  bool signatureOk() const;
  // Offset of a category's text by number, or by name (letters a-z compared
  // without case); empty when the index has no such record or no signature.
  std::optional<uint32_t> find(uint16_t category) const;
  std::optional<uint32_t> find(const std::string& name) const;

  // The page that starts at offset.
  HelpPage page(uint32_t offset) const;

 private:
  template <class Match>
  std::optional<uint32_t> scanIndex(Match match) const;
  // One line of at most 79 bytes from pos; advances pos. False at the end.
  bool readLine(uint32_t& pos, std::string& line) const;

  std::vector<uint8_t> bytes_;
};
