// Directory search in name order with bounded memory.
#include "kvintake/search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

bool MASKMATCH(const char* mask, const char* name) {
  // Iterative match with one back-track point for the last "*".
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' ||
               (*mask != '\0' && std::tolower(static_cast<unsigned char>(*mask)) ==
                                     std::tolower(static_cast<unsigned char>(*name)))) {
      ++mask;
      ++name;
    } else if (star != nullptr) {
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0';
}

std::string KvNewsDir;

namespace {

std::string inNewsDir(const char* name) {
  if (KvNewsDir.empty()) return name;
  std::string path = KvNewsDir;
  if (path.back() != '/') path += '/';
  return path += name;
}

// The entry for a name when it is one the search yields.
bool entryOf(const char* name, uint8_t attrib, FindEntry& entry) {
  if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
  entry.path = inNewsDir(name);
  struct stat st;
  if (::stat(entry.path.c_str(), &st) != 0) {
    // A dangling link or a file gone meanwhile: let the caller meet it.
    entry.attrib = FA_ARCH;
    entry.size = 0;
  } else if (S_ISDIR(st.st_mode)) {
    if ((attrib & FA_DIREC) == 0) return false;
    entry.attrib = FA_DIREC;
    entry.size = 0;
  } else if (S_ISREG(st.st_mode)) {
    entry.attrib = FA_ARCH;
    entry.size = st.st_size;
  } else {
    return false;  // devices, pipes, sockets
  }
  if (name[0] == '.') {
    if ((attrib & FA_HIDDEN) == 0) return false;
    entry.attrib |= FA_HIDDEN;
  }
  entry.name = name;
  return true;
}

}  // namespace

void SEARCHENGINE(const char* mask, uint8_t attrib, void (*proc)(const FindEntry& entry)) {
  SEARCHBATCHED(mask, attrib, proc, SEARCH_BATCH);
}

void SEARCHBATCHED(const char* mask, uint8_t attrib, void (*proc)(const FindEntry& entry),
                   std::size_t batchSize) {
  if (batchSize < 1) batchSize = 1;
  // Each pass collects the next batchSize names after the last one handled
  // (a max-heap keeps the smallest), then hands them out in order.
  std::string last;
  bool first = true;
  std::vector<std::string> batch;
  batch.reserve(batchSize);
  for (;;) {
    DIR* dir = ::opendir(KvNewsDir.empty() ? "." : KvNewsDir.c_str());
    if (dir == nullptr) return;
    batch.clear();
    while (dirent* e = ::readdir(dir)) {
      const char* name = e->d_name;
      if (!MASKMATCH(mask, name)) continue;
      if (!first && std::string_view(name) <= last) continue;
      if (batch.size() < batchSize) {
        batch.emplace_back(name);
        std::push_heap(batch.begin(), batch.end());
      } else if (std::string_view(name) < batch.front()) {
        std::pop_heap(batch.begin(), batch.end());
        batch.back() = name;
        std::push_heap(batch.begin(), batch.end());
      }
    }
    ::closedir(dir);
    if (batch.empty()) return;
    std::sort_heap(batch.begin(), batch.end());
    last = batch.back();
    first = false;
    const bool more = batch.size() == batchSize;
    FindEntry entry;
    for (const std::string& name : batch) {
      if (entryOf(name.c_str(), attrib, entry)) proc(entry);
    }
    if (!more) return;
  }
}
