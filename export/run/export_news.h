// The Export action: choose which of a conference's news items go out,
// then write the conference's bulletin files, newest item first, in the
// conference's layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shown when the conference has no items; its bulletins stay as they are.
inline constexpr const char* MSG_NO_ITEMS = "No news to export for selected conference";
// Shown when, at the end of the selection window, the conference's items
// are no longer those shown (another program changed them meanwhile).
inline constexpr const char* MSG_ITEMS_CHANGED = "The items were changed meanwhile: shown again";

// How the items to export are chosen.
enum class ExportChoice {
  Select,  // the selection window, page by page
  All,     // every item, as F10 on the first page gives
};

enum class ExportEnd {
  Written,    // the bulletins were replaced
  NoDialect,  // the board settings name no colour-code dialect
  NoNews,     // there is no news table
  NoItems,    // the conference has no items
  Abandoned,  // the operator left the selection with Esc
  Failed,     // a bulletin could not be written or replaced
  Busy,       // another program holds the news files; nothing touched
  BadLimit,   // the limits file cannot be read or has a line not understood
};

struct ExportOutcome {
  ExportEnd end = ExportEnd::Written;
  int items = 0;                   // items written
  std::vector<std::string> files;  // bulletins put in place, colour-code file first
  std::string failedFile;          // the bulletin that could not be written
  std::string message;             // what the screen shows for it; empty: nothing
  std::string why;                 // the reason and remedy, for the batch run; may be empty
};

// One export of conference `confNumber`: the marking pass, the choice,
// the export pass, the bulletins replaced whole. Database failures end the
// program through the fatal database error routine.
ExportOutcome EXPORTCONF(int16_t confNumber, ExportChoice choice);

// The whole export of conference `confNumber` on the screen. Shows its own
// messages in the error box; returns nothing.
void EXPORTNEWS(int16_t confNumber);
