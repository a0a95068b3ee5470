// Entry forms: fields with pictures in the current window, edited as working
// copies and copied back into the callers' buffers only when the whole form
// completes.
//
// Keys while a form runs:
//   Enter, Tab         next field; in the last field they complete the form
//   Shift-Tab          previous field; in the first field it completes
//   Up, Down           previous/next field, or the field above/below on the
//                      screen when the form asks for that; where there is
//                      no such field they complete the form
//   Ctrl-Home/End      first/last field
//   Ctrl-Enter         completes from any field
//   Esc                leaves; no buffer is changed (code 1)
//   Ctrl-R             the field's text as it was when the form started
//   Ctrl-Y             clears the rest of the field and every field after it
//   Left/Right/Home/End move in the field (not past the last character typed;
//                      on a full field's last position typing overwrites)
//   Ctrl-Left/Right    previous/next word
//   Backspace, Del     delete left of / at the cursor
//   Ctrl-Backspace, Ctrl-T  delete the word left / right of the cursor
//   Ctrl-U             clear from the cursor to the end of the field
//   Ins                overwrite <-> insert (the cursor shape shows which)
//   a character        taken only where the picture allows it; typed as the
//                      first action in a field holding text, it replaces it
//
// Completion goes through the fields in order: a required field that is
// blank takes the cursor and the form goes on; a changed field runs its
// check and, when rejected, takes the cursor. Only when every field has
// passed are the changed working copies copied into their buffers (trimmed
// with the trim option), so an abandoned form never leaves half its fields
// stored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screen/core/look.h"

namespace scr {

// Field options, or-ed together.
enum FieldOption : unsigned {
  kFieldUpper = 1u << 0,     // letters shown and stored in upper case
  kFieldMixed = 1u << 1,     // first letter of each word upper, the rest as typed
  kFieldRight = 1u << 2,     // right-justified with blanks when the cursor leaves
  kFieldTrim = 1u << 3,      // trailing blanks removed when stored
  kFieldRequired = 1u << 4,  // the form does not complete while it is blank
  kFieldDisplay = 1u << 5,   // display-only: the cursor never enters it
};

// The way the cursor came into a field, for before-field hooks.
enum class Arrival : uint8_t {
  Start,     // the form started in this field
  Forward,   // from the field before it or the field above
  Backward,  // from the field after it or the field below
  Jump,      // Ctrl-Home, Ctrl-End, or completion sent the cursor here
};

class Form;

// What a before-field hook may do with the field the cursor has entered.
class FieldHookContext {
 public:
  FieldHookContext(Form& form, int index) : form_(form), index_(index) {}
  int tag() const;
  Arrival arrival() const;
  // True when the cursor arrived from the field after this one or from the
  // field below: a hook passing the cursor on pushes Shift-Tab, else Tab.
  bool cameBackward() const { return arrival() == Arrival::Backward; }
  // The working text of the field.
  std::string text() const;
  // Replaces the working text (cut to the field width, case options
  // applied) and shows it.
  void setText(const std::string& text);
  // Counts the field as changed, so that leaving it applies its options and
  // runs its check, and completion stores it.
  void markChanged();
  // Pushes Tab, or Shift-Tab when the cursor came backward: the cursor then
  // moves on in the direction it came.
  void passOn();

 private:
  Form& form_;
  int index_;
};

struct FieldDef {
  int tag = 0;
  // Label: written in the label colour when the form runs; empty for none.
  std::string label;
  int labelRow = 0, labelCol = 0;
  // Field position inside the current window and its picture.
  int row = 0, col = 0;
  std::string picture;
  // The caller's buffer: holds the field's text NUL-terminated; needs at
  // least width + 1 bytes.
  char* buffer = nullptr;
  std::size_t bufferSize = 0;
  unsigned options = 0;
  uint16_t help = 0;  // help category while the cursor is in the field
  // Runs as soon as the cursor enters the field. Returns a screen code:
  // 0 to go on, anything else ends the form with that code.
  std::function<int(FieldHookContext&)> beforeField;
  // Runs when the cursor leaves the field after a change, and at completion,
  // on the text after the field's options; returns 0 to accept. A check that
  // rejects has shown its message (error box) itself. It may rewrite the
  // text (the stored text then is the rewritten one).
  std::function<int(std::string& text)> check;
};

struct FormColors {
  uint8_t label = look::formLabel;
  uint8_t field = look::formField;
  uint8_t active = look::formActiveField;
  uint8_t display = look::formProtectedField;
};

// The command keys that end a form as Ctrl-Enter does (checks, copy-back),
// stored in the form's command-key variable: Ctrl-E, Ctrl-S, Ctrl-D, Ctrl-G,
// Ctrl-H, Alt-C, Ctrl-M, F1-F12, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn. F1 only
// reaches a form when no help is installed.
const std::vector<uint16_t>& standardCommandKeys();

class Form {
 public:
  Form();
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds a field. Codes: 6 bad picture, 8 buffer smaller than width + 1,
  // 25 a tag used twice.
  int addField(const FieldDef& def);
  void setColors(const FormColors& colors);
  // Command keys end the form; the key is stored in *store (0 when the form
  // completed otherwise). *store is cleared when the form starts.
  void setCommandKeys(std::vector<uint16_t> keys, uint16_t* store);
  // Up and Down go to the field above/below on the screen instead of the
  // previous/next field.
  void setUpDownByPosition(bool on);
  // Only Enter and Ctrl-Enter complete, Tab, Shift-Tab, Up and Down do
  // nothing (the one-line prompt).
  void setEnterOnly(bool on);

  // Runs the form in the current window, starting in the field with
  // `startTag` (the first enterable field when no field has it). Every run
  // takes the buffers afresh as its starting texts. Returns 0 with *endTag
  // the tag of the field the cursor was in when the form completed; 1 on
  // Esc; 7 no fields, 34 no field the cursor may enter, 4 no window, 5 a
  // field or label below the window's last row, 8 one passing its right
  // edge, other codes from hooks.
  int run(int startTag, int* endTag = nullptr);

  // The insert/overwrite mode starts as overwrite in every run.
  bool insertMode() const;

  struct State;  // the run's working state (form.cpp)

 private:
  friend class FieldHookContext;
  std::unique_ptr<State> s_;
};

}  // namespace scr
