// Create news: the main menu's Create action for the conference the
// operator picked. Asks for the title, runs the text editor
// and, only when the operator saves, stores the item: the conference's
// Seqnc is taken as the item's sequence number and advanced in the
// conference table, then NEWSTEXT gets the record, its memo text and its
// key. Esc at the title or in the editor changes no file.
#pragma once

#include <string>
#include <vector>

#include "news/news_table.h"
#include "screen/widgets/prompt.h"

// The title prompt: the label and 50 positions that take any character.
inline constexpr const char* TITLE_PICTURE =
    "'Title for news: '**************************************************";

// Shown instead of starting when the conference has handed out its last
// sequence number (9999): a 4-character field has no room for 10000.
inline constexpr const char* MSG_NO_SEQUENCE = "No sequence numbers left in this conference";
// Fatal failures of reading and advancing the conference's Seqnc.
inline constexpr const char* MSG_CONF_OPEN = "Conference database open failure";
inline constexpr const char* MSG_CONF_FIND = "Conference not found";
inline constexpr const char* MSG_CONF_WRITE = "Error writing conference file";

// The numeric value of a Seqnc text: its leading digits after leading
// blanks, 0 when there are none.
int SEQNCVALUE(const char* seqnc);

// The title window (rows 4 to 6, columns 5 to 75, form looks) with the
// prompt on title (51 bytes). 0 Enter, 1 Esc; other failures are the fatal
// exit. Shared with Edit news, which starts from the present title.
int ASKTITLE(char* title, scr::PromptStart start);

// Every line of the ended editor that EDITNEXT hands out, in order, the
// last one included (shared with Edit news).
std::vector<std::string> EDITORLINES();

// Writes the title, time and date lines of item and the editor's lines
// (EDITORLINES) to a new file `name` in the current directory, else in
// $HOME, else in /tmp, each line ended by a line feed: the news file layout,
// so that a renamed copy can be imported. Returns its path, "" when no
// directory took it.
std::string KEEPTYPEDTEXT(const NewsRecT& item, const std::string& name);

// Runs the action; database failures end the program through TFFATAL. A
// news table that is there and does not open is fatal before the title is
// asked. A failure while storing first keeps the typed text
// (KEEPTYPEDTEXT, unstored-<conference>-<pid>.txt) and shows where, in an
// error box and as the fatal routine's note.
void CREATENEWS(int16_t conf);
// The same with another fatal routine. When fatal returns, the action stops
// where it was, closing what it opened.
void CREATENEWS(int16_t conf, NewsFatal fatal);
