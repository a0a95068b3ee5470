// PROCFILE: imports one news text file as one news item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvintake/intake_run.h"
#include "kvintake/search.h"

// Texts longer than the memo limit are cut there; the text is gathered up to
// one character past it so that the memo layer makes the cut.
inline constexpr std::size_t NEWS_TEXT_LIMIT = 30000;

// Imports the file of entry into the run's open news table and index
// (a UTF-8 file converted to CP437, its characters without a CP437 form
// counted in one warning line on standard error):
// title, time and date from lines 1 to 3, each line whole and cut to its
// field (a cut said on standard error), conference and sequence numbers
// from the name, the text from line 4 on (TABs expanded and NULs made
// spaces, said). A file without its date line is refused. An item of the
// same conference and sequence number already stored is not stored again:
// the file is named on standard error and passed over (with --replace, the
// stored item takes the file's title and text). A database failure ends
// the program through DIE. Its bytes come from the run's read-ahead when
// that read them. A file stored, or found stored, is added to run.done; one
// skipped or refused is counted in run.skipped.
void PROCFILE(IntakeRun& run, const FindEntry& entry);

// What keeps a file name from giving a news key, with the remedy: no "-"
// before the ".", a conference or sequence part that is empty, not all
// digits or more than 4 digits past its leading zeros. "" when it is sound.
std::string NEWSNAMEPROBLEM(const char* name);
// NEWSNAMEPROBLEM(name) is "".
bool NEWSNAMEOK(const char* name);

// Names a file passed over, with the reason, and counts it in the run
// (exit code 2).
void SKIPFILE(IntakeRun& run, const std::string& name, const std::string& reason);

// The number text of a file-name part: leading blanks and a sign, then the
// digits up to the first other character, right-justified in 4 characters;
// no digit gives 0. "0007" -> "   7", "-3x" -> "  -3".
void NAMENUMBER(const char* begin, const char* end, char out[5]);
