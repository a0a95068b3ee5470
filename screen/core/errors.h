// Screen-layer result codes. 0 is success, 1 means the operator left with
// Esc (not a failure); every other code is fatal for the program.
#pragma once

namespace scr {

enum Code : int {
  kOk = 0,
  kEscape = 1,
  kNoMemory = 2,
  kNotFound = 3,
  kNoWindow = 4,
  kBadCoords = 5,
  kBadFormat = 6,
  kNoFields = 7,
  kTooLong = 8,
  kBadBox = 9,
  kNoBorder = 10,
  kNoHidden = 11,
  kNotHidden = 12,
  kNoSelectable = 13,
  kNoMenuItems = 14,
  kNoMenuEnd = 15,
  kNoMenu = 16,
  kNoMenuStart = 17,
  kNoForm = 18,
  kNoFormStart = 19,
  kNoHelp = 20,
  kHelpOverflow = 21,
  kHelpUnderflow = 22,
  kDosError = 23,
  kNoFilesMatched = 24,
  kBadTag = 25,
  kBadPath = 26,
  kFormDefined = 27,
  kFormOverflow = 28,
  kFormUnderflow = 29,
  kNoHelpFile = 30,
  kTooManyFields = 31,
  kTooManyItems = 32,
  kTooFewFields = 33,
  kNoEnabledField = 34,
  kTooFewItems = 35,
};

inline constexpr int kLastCode = 35;

// The layer's message for a code ("No error", "Escape key pressed", ...);
// codes outside 0..35 give "Unknown error".
const char* errorMessage(int code);

// True for codes that end the program (anything but 0 and 1).
inline bool isFailure(int code) { return code != kOk && code != kEscape; }

}  // namespace scr
