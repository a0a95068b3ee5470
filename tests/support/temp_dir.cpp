/*
 * Makes a fresh directory the current one for the object's lifetime, then goes back and deletes
 * it.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace kvtest {

TempDir::TempDir() {
  std::vector<char> cwd(4096);
  if (getcwd(cwd.data(), cwd.size())) previous_ = cwd.data();
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/kvtest.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
    // Nothing sensible to do in a destructor; the removal below still runs.
  }
  // With an error_code, a failed removal does not throw.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace kvtest
