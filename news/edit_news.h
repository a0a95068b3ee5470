// Edit news: the main menu's Edit action. Lists the titles of a
// conference's items in sequence order, and for the picked item lets the
// operator change its title and, in the text editor, its text. Only when
// the editor ends with saving are the new text (as a new memo) and the
// record written; conference, sequence number, key, date and time stay.
// No file is held open, and no lock taken, while the operator edits: the
// store takes the lock and writes only when the item is as it was read,
// else it asks.
#pragma once

#include <cstdint>

#include "news/news_table.h"

// Shown when the conference has no item.
inline constexpr const char* MSG_NO_NEWS_TO_EDIT = "No news to edit for selected conference";
// Fatal failures of reading the picked item.
inline constexpr const char* MSG_NEWS_REC_READ = "Error reading news file";
inline constexpr const char* MSG_NEWS_MEMO_READ = "Error reading News memo";
// At saving, when another program changed the item since it was read; the
// question follows, Enter (no) back to the editor, the text as typed.
inline constexpr const char* MSG_ITEM_CHANGED = "Another program changed this item since it was read";
inline constexpr const char* ASK_STORE_OVER = "Store yours over it (Enter=N)?";
// At saving, when the item is no longer stored; back to the editor.
inline constexpr const char* MSG_ITEM_GONE = "Another program removed this item: not stored";

// Runs the action on conference conf; database failures end the program
// through TFFATAL.
void EDITNEWS(int16_t conf);
// The same with another fatal routine; when it returns, the action stops
// there, closing what it opened, with nothing more written.
void EDITNEWS(int16_t conf, NewsFatal fatal);
