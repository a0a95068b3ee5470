// The Simple layout (Format "1"): a four-line heading, the item text as
// typed and a rule of 60 "=".
//
// Colour-code file ({slot} is PUTCOLOR with that Simple colour):
//   {Text} "Bulletin Board News from: " {BBS Name} board name NL
//   {Text} "Brought to you by " "your SysOp: " | "your host:  "
//          {SysOp Name} name " " NL
//   {Text} " at " {Date/Time} time {Text} " on " {Date/Time} date NL NL
//   {Text} "Subject:  " {News Title} title NL NL
//   {Text} each text line NL
//   first item only: {News Title} NL credit line 1 NL credit line 2 NL NL
//   {Seperator} 60 "=" NL
//   PUTRESET, no newline after it
// Plain file: the same words without codes; line 3 is "at %s on %s" with
// no leading space; the footer is NL line 1 NL line 2 NL NL.
#pragma once

#include "export/layouts/bulletin_text.h"
#include "export/layouts/export_job.h"

// The item's lines in the Simple layout; sets FooterDone when it writes
// the footer (the plain file gets it from the same item).
void SIMPLEBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain);

// Appends the current item to the bulletin files. False when a file
// cannot be written (job.FailedFile names it).
bool SIMPLEITEM(EXPORTJOB& job);
