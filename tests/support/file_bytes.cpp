/*
 * Copies whole files to and from byte vectors in binary mode, where a file that cannot be opened
 * reads as empty, just as an empty one does.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kvtest {

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::string& text) {
  writeFile(path, Bytes(text.begin(), text.end()));
}

bool fileExists(const std::string& path) {
  struct stat st;
  // True for a directory too, and false for a dangling link.
  return stat(path.c_str(), &st) == 0;
}

}  // namespace kvtest
