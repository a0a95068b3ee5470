/*
 * Turns a result code into its text by using the code as the index into a fixed table.
 */
#include "screen/core/errors.h"

namespace scr {
namespace {

// Position is meaning here: entry 7 must be the text of kNoFields, which is 7. A new code needs
// its message at the same place and kLastCode raised; an entry left out at the end would be a null
// pointer.
constexpr const char* kMessages[kLastCode + 1] = {
    "No error",
    "Escape key pressed",
    "Memory allocation error",
    "Data-object not found",
    "No active window",
    "Invalid coordinates",
    "Invalid format string",
    "No entry-fields defined",
    "String is too long",
    "Invalid box type",
    "Window has no border",
    "No hidden windows",
    "Window is not hidden",
    "No selectable menu items",
    "No menu items defined",
    "No end of menu specified",
    "No menu defined",
    "No start of menu specified",
    "No form defined",
    "No start of form specified",
    "No help defined",
    "Help stack overflow",
    "Help stack underflow",
    "DOS error",
    "No files matched filespec",
    "Invalid tag identifier",
    "Path invalid or not found",
    "Entry-form already defined",
    "Form-stack overflow",
    "Form-stack underflow",
    "No help-file found",
    "Too many entry-fields",
    "Too many menu-items",
    "Not enough entry-fields",
    "No enabled entry-field",
    "Not enough menu items",
};

}  // namespace

const char* errorMessage(int code) {
  // Both ends are checked before indexing, so any int may be passed.
  if (code < 0 || code > kLastCode) return "Unknown error";
  return kMessages[code];
}

}  // namespace scr
