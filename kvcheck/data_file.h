// Whole files of the data directory read as they are, read-only: a check
// never changes what it looks at. Names are matched as the database layer
// opens them (exact first, then without regard to letter case).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvc {

struct DataFile {
  bool present = false;      // a file of this name exists
  bool readable = false;     // and its bytes were read
  std::string name;          // as found in the directory
  std::string error;         // why it could not be read
  std::vector<uint8_t> bytes;
  uint64_t size = 0;         // the file's length, which bytes may stop short of
};

// How many bytes a file's header says the file holds, from its first bytes
// (up to kDataHead of them); UINT64_MAX when the header cannot tell.
inline constexpr std::size_t kDataHead = 512;
using DataExtent = std::function<uint64_t(const std::vector<uint8_t>& head)>;

// Reads the file `base.ext` of the current directory: with an extent, no
// more than its header says it holds (and one byte more, to tell a longer
// file), so that what is read is bounded by what is checked, not by how
// long the file has grown.
DataFile READDATAFILE(const char* base, const char* ext, const DataExtent& extent = {});

// Least significant byte first, as the database layer stores numbers.
inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A key or field text for a finding: in double quotes, up to its first NUL,
// other control and eight-bit bytes as \xNN.
std::string QUOTED(const char* bytes, std::size_t len);

}  // namespace kvc
