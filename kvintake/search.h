// SEARCHENGINE: the directory search of KVINTAKE, over the news directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One directory entry as the search yields it.
struct FindEntry {
  std::string name;
  std::string path;  // the name with the searched directory, to open it by
  uint8_t attrib = 0;  // FA_* bits of the entry
  int64_t knownSize = -1;  // from a stat the search made, -1 when it made none
  std::size_t index = 0;  // its place in the SearchList it came from

  // The file's size: 0 for a directory or a name that cannot be looked up.
  // The search learns an entry's type from the directory itself, so this
  // asks the file system when no stat was needed for it.
  int64_t size() const;
};

inline constexpr uint8_t FA_HIDDEN = 0x02;  // POSIX: a name beginning with "."
inline constexpr uint8_t FA_DIREC = 0x10;
inline constexpr uint8_t FA_ARCH = 0x20;    // ordinary file

// True when name matches mask ("*" any run, "?" one character), letter case
// ignored.
bool MASKMATCH(const char* mask, const char* name);

// Calls proc once for every entry of the current directory whose name
// matches mask: ordinary files always, directories when attrib holds
// FA_DIREC, hidden entries when it holds FA_HIDDEN. Entries come in byte
// order of their names, so an import is repeatable. The directory is read
// once, whatever its size: the matching names are held (about 40 bytes
// each, 16 more while they are sorted) and sorted, and entries made while
// proc runs are not handed out.
// An entry's type comes from the directory; only a link, or an entry whose
// type the file system does not record, is looked up with stat.
void SEARCHENGINE(const char* mask, uint8_t attrib, void (*proc)(const FindEntry& entry));

// SEARCHENGINE in its two steps: the names read in the one pass, then the
// calls. The pass can also tell whether a name equal to lookFor, letter case
// ignored (TFLFINDNAME's rule, db/tflfind.h), was among all the entries
// (matching the mask or not).
struct SearchName {
  std::string name;
  unsigned char type;  // d_type of the entry
  bool operator<(const SearchName& o) const { return name < o.name; }
};
struct SearchList {
  std::string dir;                // the directory read; empty: the current one
  std::vector<SearchName> names;  // those matching the mask, in byte order
  bool sawLookFor = false;
};
SearchList SEARCHLIST(const std::string& dir, const char* mask, const char* lookFor);
void SEARCHEACH(const SearchList& list, uint8_t attrib, void (*proc)(const FindEntry& entry));

// The path a name of the news directory dir ("" the current one) is opened
// by.
std::string NEWSDIRPATH(const std::string& dir, const std::string& name);

// True when the search may yield the entry of a list's name with attrib
// FA_ARCH: an ordinary file, a link or an entry of unknown type (those are
// looked up when their turn comes), not hidden.
bool SEARCHMAYYIELDFILE(const SearchName& f);

// True when dir is the current directory ("" is).
bool NEWSDIRISCURRENT(const std::string& dir);
