// Directory search in name order with bounded memory.
#include "kvintake/search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "db/tflfind.h"
#include "os/file.h"

namespace {

bool sameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// "*" and a tail without wildcards, as "*.nws": the name ends so.
bool tailMatch(const char* tail, size_t tailLen, const char* name) {
  const size_t len = std::strlen(name);
  if (len < tailLen) return false;
  for (size_t i = 0; i < tailLen; ++i)
    if (!sameLetter(tail[i], name[len - tailLen + i])) return false;
  return true;
}

}  // namespace

bool MASKMATCH(const char* mask, const char* name) {
  if (mask[0] == '*' && std::strpbrk(mask + 1, "*?") == nullptr)
    return tailMatch(mask + 1, std::strlen(mask + 1), name);
  // Iterative match with one back-track point for the last "*".
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask != '\0' && sameLetter(*mask, *name))) {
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

std::string NEWSDIRPATH(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string path = dir;
  if (path.back() != '/') path += '/';
  return path += name;
}

bool SEARCHMAYYIELDFILE(const SearchName& f) {
  return f.name[0] != '.' && (f.type == DT_REG || f.type == DT_LNK || f.type == DT_UNKNOWN);
}

namespace {

// The entry for a name when it is one the search yields.
bool entryOf(const std::string& dir, const SearchName& f, uint8_t attrib, FindEntry& entry) {
  const char* name = f.name.c_str();
  if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
  entry.path = NEWSDIRPATH(dir, f.name);
  entry.knownSize = -1;
  switch (f.type) {
    case DT_REG:
      entry.attrib = FA_ARCH;
      break;
    case DT_DIR:
      if ((attrib & FA_DIREC) == 0) return false;
      entry.attrib = FA_DIREC;
      entry.knownSize = 0;
      break;
    case DT_LNK:
    case DT_UNKNOWN: {
      // What a link leads to, or what the directory did not say.
      struct stat st;
      if (os::statAt(AT_FDCWD, entry.path.c_str(), st) != 0) {
        // A dangling link or a file gone meanwhile: let the caller meet it.
        entry.attrib = FA_ARCH;
        entry.knownSize = 0;
      } else if (S_ISDIR(st.st_mode)) {
        if ((attrib & FA_DIREC) == 0) return false;
        entry.attrib = FA_DIREC;
        entry.knownSize = 0;
      } else if (S_ISREG(st.st_mode)) {
        entry.attrib = FA_ARCH;
        entry.knownSize = st.st_size;
      } else {
        return false;
      }
      break;
    }
    default:
      return false;  // devices, pipes, sockets
  }
  if (name[0] == '.') {
    if ((attrib & FA_HIDDEN) == 0) return false;
    entry.attrib |= FA_HIDDEN;
  }
  entry.name = f.name;
  return true;
}

// The first eight bytes of a name as one number that orders as the bytes do
// (a shorter name padded with zeros, which no name holds).
uint64_t namePrefix(const std::string& name) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i)
    v = v << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return v;
}

// Byte order of the names. A directory hands its names out in hash order,
// and most news names differ within their first eight bytes, so the sort
// compares those as one number and the whole names only on a tie.
void sortByName(std::vector<SearchName>& names) {
  struct Key {
    uint64_t prefix;
    uint32_t at;
  };
  std::vector<Key> keys(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    keys[i] = {namePrefix(names[i].name), static_cast<uint32_t>(i)};
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return names[a.at] < names[b.at];
  });
  // The names moved into place along the permutation's cycles, so that no
  // second list is held.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].at == i) continue;
    SearchName held = std::move(names[i]);
    size_t j = i;
    for (;;) {
      const size_t from = keys[j].at;
      keys[j].at = static_cast<uint32_t>(j);
      if (from == i) {
        names[j] = std::move(held);
        break;
      }
      names[j] = std::move(names[from]);
      j = from;
    }
  }
}

}  // namespace

int64_t FindEntry::size() const {
  if (knownSize >= 0) return knownSize;
  struct stat st;
  const std::string& p = path.empty() ? name : path;
  return os::statAt(AT_FDCWD, p.c_str(), st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

SearchList SEARCHLIST(const std::string& from, const char* mask, const char* lookFor) {
  SearchList list;
  list.dir = from;
  DIR* dir = ::opendir(from.empty() ? "." : from.c_str());
  if (dir == nullptr) return list;
  // The table's name is looked for by the layer's own rule, in this pass.
  TfNameMatch look(lookFor ? lookFor : "");
  while (dirent* e = ::readdir(dir)) {
    if (MASKMATCH(mask, e->d_name)) list.names.push_back({e->d_name, e->d_type});
    if (lookFor) look.see(e->d_name);
  }
  ::closedir(dir);
  list.sawLookFor = !look.found().empty();
  sortByName(list.names);
  return list;
}

void SEARCHEACH(const SearchList& list, uint8_t attrib, void (*proc)(const FindEntry& entry)) {
  FindEntry entry;
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    entry.index = i;
    if (entryOf(list.dir, list.names[i], attrib, entry)) proc(entry);
  }
}

void SEARCHENGINE(const char* mask, uint8_t attrib, void (*proc)(const FindEntry& entry)) {
  SEARCHEACH(SEARCHLIST("", mask, nullptr), attrib, proc);
}

bool NEWSDIRISCURRENT(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat news, here;
  return os::statAt(AT_FDCWD, dir.c_str(), news) == 0 && os::statAt(AT_FDCWD, ".", here) == 0 &&
         news.st_dev == here.st_dev && news.st_ino == here.st_ino;
}
