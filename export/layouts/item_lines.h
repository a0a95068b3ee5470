// The lines of an item text as the bulletins show them.
//
// A memo text keeps its lines ended by a line feed alone. A line feed at the
// very end ends the last line and starts none; an empty text has no lines;
// two line feeds in a row make an empty line. Carriage returns and every
// other byte stay in the line unchanged.
#pragma once

#include <string_view>
#include <vector>

#include "export/layouts/bulletin_text.h"

std::vector<std::string_view> ITEMLINES(std::string_view text);

// Every line of the text, each ended by CR LF: the bytes of putting each
// line ITEMLINES gives and a line end, in one pass.
void PUTITEMTEXT(BulletinText& out, std::string_view text);
