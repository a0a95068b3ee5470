// The frame of one item that every layout writer shares: which bulletin
// files the item goes to, its text from the memo file, the start code, the
// More Code line after the item, and closing the files.
//
//   Codes "A"      colour-code file ColourName (ANSI) + plain file PlainName
//   "P" "W" "R" "S"  PlainName only, carrying the codes; begins with PUTSTART
//   any other      nothing is opened or written
#pragma once

#include "export/layouts/bulletin_text.h"
#include "export/layouts/export_job.h"

// Writes one item's lines: into `colour` with codes, and into `plain`
// without any when it is given.
using LayoutBody = void (*)(EXPORTJOB& job, BulletinText& colour, BulletinText* plain);

// Writes the current item of `job` through `body`, into job.Out when the
// export keeps its files open, else into files opened and closed for this
// item alone. False when a bulletin file cannot be opened or written;
// job.FailedFile then names it, and neither file has received the item (nor,
// with job.Out, any other item since the last write that went out).
bool WRITEITEM(EXPORTJOB& job, LayoutBody body);

// Reads the current item's text from the memo file into job.ItemText, unless
// job.Item.TextRead says it is there already; an item whose text cannot be
// read is written without text.
void READITEMTEXT(EXPORTJOB& job);
