// The word Create and Edit leave on the bottom row once an item is stored.
#pragma once

#include <cstdlib>
#include <string>

// "Item 12 stored in conference 7", from the stored SeqNr and ConfNr texts
// (right-justified digits).
inline std::string ITEMSTOREDTEXT(const char* seqNr, const char* confNr) {
  return "Item " + std::to_string(std::atoi(seqNr)) + " stored in conference " +
         std::to_string(std::atoi(confNr));
}
