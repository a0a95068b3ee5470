// The state of one export run, shared by the export driver and the layout
// writers. Lives for one call of EXPORTCONF.
#pragma once

#include <cstdint>
#include <string>

#include "settings/conf_rec.h"
#include "settings/news_limit.h"

class BulletinOutput;

// The item being written, as the layout writers use it: the texts with
// their trailing blanks removed.
struct ExportItem {
  int32_t RecNo = 0;
  int32_t Memo = 0;     // memo block of the item's text
  std::string Title;
  std::string Time;
  std::string FmtDate;
  bool TextRead = false;  // the job's ItemText holds the text already
};

struct EXPORTJOB {
  char ConfKey[5] = {};      // conference number, right-justified in 4
  ConfRec Conf = {};         // as read at the start; Sysop without trailing blanks
  int16_t Dbf = -1;          // news table
  int16_t Ndx = -1;          // news index
  ExportItem Item;           // current item
  std::string ItemText;      // current item's text, for the length of one item
  std::string ColourName;    // colour-code file
  std::string PlainName;     // plain ASCII file
  // Their descriptors when the export made the files (BulletinSwap): then
  // they are written through these, never opened by name. -1: by name.
  int ColourFd = -1;
  int PlainFd = -1;
  bool FooterDone = false;   // the credit footer has been written
  std::string FailedFile;    // bulletin file that could not be written, if any
  int Written = 0;           // items the export pass wrote
  NewsLimit Limit;           // how many of the included items the bulletins hold
  // The export's open bulletin files; without them each item opens and
  // closes the files itself.
  BulletinOutput* Out = nullptr;
};
