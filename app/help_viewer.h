// The help window that F1 opens: the current help category's text from the
// help file, page by page, with cross-references to other categories.
//
//   window rows 3-21, columns 8-71, help box type and colours, shadow,
//   "[ Help ]" centred in the top border; "PgUp" at 52 and "PgDn" at 57
//   columns right of the left edge in the bottom border while there is a
//   previous or next page.
// Keys: arrows move among the cross-references, Enter follows one, PgDn and
// PgUp page, Alt-F1 shows the page shown before, Esc closes.
#pragma once

#include <string>

// Shows help for the current help category from the file at path.
void SHOWHELP(const std::string& path);
