// The Header layout (Format "3"): a banner of double lines holding the
// item's date and time in two boxes, three heading lines and the text
// indented by 6 spaces, and a rule of 60 double lines.
//
// Banner pieces (PC character set):
//   date box top      C9 CD*21 BB              time box top     C9 CD*13 BB NL
//   left lead         CD*6 B9                  middle link      CC CD*19 B9
//   right tail        CC CD*6 NL
//   date box bottom   C8 CD*21 BC              time box bottom  C8 CD*13 BC NL NL
//
// Plain file:
//   6 sp, date top, 19 sp, time top
//   left lead, "  " date, 19-len sp, middle link, " " time, 12-len sp, right tail
//   6 sp, date bottom, 19 sp, time bottom
//   6 sp "Bulletin Board News from:  " name NL
//   6 sp "Issued by: Your " "SysOp, " | "host, " name NL NL
//   6 sp "Concerning:  " title NL NL
//   6 sp each text line NL
//   first item only: NL NL 6 sp credit line 1 NL 6 sp credit line 2 NL NL
//   60 CD NL NL (not indented)
// Colour-code file: the same, the indents and banner gaps in attribute 7,
// the double lines in Seperator; after the rule PUTRESET NL NL.
#pragma once

#include "export/layouts/bulletin_text.h"
#include "export/layouts/export_job.h"

// The item's lines in the Header layout; sets FooterDone when it writes the
// footer (the plain file gets it from the same item).
void HEADERBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain);

// Appends the current item to the bulletin files. False when a file
// cannot be written (job.FailedFile names it).
bool HEADERITEM(EXPORTJOB& job);
