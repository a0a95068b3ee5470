// The Printer paper layout (Format "2"): each item drawn as a strip of
// tractor-feed paper, 60 columns between two sprocket margins.
//
// Margins (PC character set, B3 is the single vertical line):
//   left, both files           B3 20 20 4F 20 20 7C 20   "|  O  | "
//   right, plain file          20 7C 20 20 4F 20 20 B3   " |  O  |"
//   right, colour-code file    7C 20 20 4F 20 20 B3      "|  O  |" (7 bytes)
// A framed line: left margin, 60 characters of paper, right margin, NL.
// In the colour-code file: {Edges} left, content with its codes, {Edges}
// right, attribute 7, NL. A fill that comes out at zero or less writes
// nothing, so an overlong content pushes the right margin outwards.
//
// Lines of an item: empty paper; date ... time; "Bulletin Board News from: "
// name; the issuer centred; empty; the title centred; empty; the text lines;
// first item only: empty, empty, credit line 1, credit line 2; empty; 60
// "-" straight after the left margin (Edges colour); colour file: PUTRESET.
//
// The paper colour bands: Text Color 1 for framed lines 1-3 of an item,
// Text Color 2 for 4-6, and so on; every item starts again in band 1.
#pragma once

#include "export/layouts/bulletin_text.h"
#include "export/layouts/export_job.h"

// The item's lines in the Printer paper layout; sets FooterDone when it
// writes the footer (the plain file gets it from the same item).
void PAPERBODY(EXPORTJOB& job, BulletinText& colour, BulletinText* plain);

// Appends the current item to the bulletin files. False when a file
// cannot be written (job.FailedFile names it).
bool PAPERITEM(EXPORTJOB& job);
