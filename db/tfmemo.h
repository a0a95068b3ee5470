// Memo-file limits shared by the memo and table modules. Internal to db/.
#pragma once

#include <cstdint>

constexpr int TF_MEMO_MAXTEXT = 30000;   // characters of one text
// Highest block whose start a 32-bit file offset can reach.
constexpr int32_t TF_MEMO_MAXBLOCK = INT32_MAX / 512;
