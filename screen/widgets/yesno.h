// The yes/no question: a window of 3 rows and 36 columns centred on the
// screen (rows 11-13, columns 22-57 on 25 rows) in the form roles, wider
// for a question of more than 31 characters (up to 72), the
// question at row 0, column 1 in the form label colour. Y or N in either
// case answer, Enter gives the default, Esc answers no, other keys are
// ignored; the answer letter is shown after the question (a blank between)
// and the window is closed before the call returns.
#pragma once
#include <string_view>

namespace scr {

// 0 with *yes set; 8 when the question does not fit the screen (more than
// 72 characters), window codes when it cannot open.
int askYesNo(std::string_view question, bool defaultYes, bool* yes);

}  // namespace scr
