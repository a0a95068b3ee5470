// Whole files of the data directory read as they are, read-only: a check
// never changes what it looks at. Names are matched as the database layer
// opens them (exact first, then without regard to letter case).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvc {

struct DataFile {
  bool present = false;      // a file of this name exists
  bool readable = false;     // and its bytes were read
  std::string name;          // as found in the directory
  std::string error;         // why it could not be read
  std::vector<uint8_t> bytes;
};

// Reads the file `base.ext` of the current directory.
DataFile READDATAFILE(const char* base, const char* ext);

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
