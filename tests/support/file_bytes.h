// Whole-file reads and writes for tests that check bytes on disk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path);            // empty when missing
void writeFile(const std::string& path, const Bytes& bytes);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

}  // namespace kvtest
