// The Export action: choose which of a conference's news items go out,
// then write the conference's bulletin files, newest item first, in the
// conference's layout.
#pragma once

#include <cstdint>

// Shown, before anything is touched, when the board settings name no
// colour-code dialect.
inline constexpr const char* MSG_NO_DIALECT = "Codes must be A, P, W, R or S: see File, BBS";

// The whole export of conference `confNumber`. Shows its own messages in
// the error box; returns nothing.
void EXPORTNEWS(int16_t confNumber);
