// SEARCHENGINE: the directory search of KVINTAKE, over the news directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One directory entry as the search yields it.
struct FindEntry {
  std::string name;
  std::string path;  // the name with the searched directory, to open it by
  int64_t size = 0;
  uint8_t attrib = 0;  // FA_* bits of the entry
};

inline constexpr uint8_t FA_HIDDEN = 0x02;  // POSIX: a name beginning with "."
inline constexpr uint8_t FA_DIREC = 0x10;
inline constexpr uint8_t FA_ARCH = 0x20;    // ordinary file

// True when name matches mask ("*" any run, "?" one character), letter case
// ignored.
bool MASKMATCH(const char* mask, const char* name);

// The directory SEARCHENGINE reads; empty: the current one.
extern std::string KvNewsDir;

// Calls proc once for every entry of KvNewsDir whose name
// matches mask: ordinary files always, directories when attrib holds
// FA_DIREC, hidden entries when it holds FA_HIDDEN. Entries come in byte
// order of their names, so an import is repeatable. Names are gathered a
// bounded batch at a time, so memory does not grow with the directory.
void SEARCHENGINE(const char* mask, uint8_t attrib, void (*proc)(const FindEntry& entry));

// Names gathered per pass over the directory by SEARCHENGINE.
inline constexpr std::size_t SEARCH_BATCH = 16384;

// SEARCHENGINE with a given number of names per pass (at least 1).
void SEARCHBATCHED(const char* mask, uint8_t attrib, void (*proc)(const FindEntry& entry),
                   std::size_t batchSize);
