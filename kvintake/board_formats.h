// The board's date and time formats, as kvintake needs them for items it
// makes itself (web feeds): read from KORVELAN.OPT in the data directory
// (settings/options.h has its layout); no file, or one too short to hold
// them, gives format 0 as Korvelan's defaults do.
#pragma once

struct BoardFormats {
  int date = 0;
  int time = 0;
};

BoardFormats BOARDFORMATS();
