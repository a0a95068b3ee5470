#include "screen/widgets/form.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/picture.h"
#include "text/slot_text.h"

namespace scr {

namespace {

uint8_t toUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// A key that types a character rather than a control or extended key.
bool typedChar(uint16_t k, uint8_t* c) {
  const uint8_t ch = key::charOf(k);
  if (ch < 32 || ch == 127) return false;
  if (ch == 0xE0 && key::scanOf(k) != 0) return false;  // extended-key prefix
  *c = ch;
  return true;
}

}  // namespace

const std::vector<uint16_t>& standardCommandKeys() {
  static const std::vector<uint16_t> keys = {
      key::CtrlE, key::CtrlS, key::CtrlD, key::CtrlG, key::CtrlH, key::AltC,  key::CtrlM,
      key::F1,    key::F2,    key::F3,    key::F4,    key::F5,    key::F6,    key::F7,
      key::F8,    key::F9,    key::F10,   key::F11,   key::F12,   key::PgUp,  key::PgDn,
      key::CtrlPgUp, key::CtrlPgDn};
  return keys;
}

struct FieldRun {
  FieldDef def;
  Picture pic;
  std::string start;  // the buffer's text when the run started
  std::string work;   // the working copy
  bool changed = false;
  bool validated = true;  // the check has passed since the last change

  bool enterable() const { return (def.options & kFieldDisplay) == 0; }
  int width() const { return pic.width(); }
};

struct Form::State {
  std::vector<FieldRun> fields;
  FormColors colors;
  std::vector<uint16_t> commandKeys;
  uint16_t* commandStore = nullptr;
  bool byPosition = false;
  bool enterOnly = false;

  // One run.
  bool insert = false;
  int cur = -1;
  int cursor = 0;
  // The last key typed into the field's last place (filledNow), and so the
  // key being performed finds no room (filled).
  bool filled = false, filledNow = false;
  bool firstAction = true;
  Arrival arrival = Arrival::Start;
  int originRow = 0, originCol = 0;  // absolute top-left of the window interior

  FieldRun& f(int i) { return fields[static_cast<std::size_t>(i)]; }
  int count() const { return static_cast<int>(fields.size()); }

  int firstEnterable() const {
    for (int i = 0; i < count(); ++i)
      if (fields[static_cast<std::size_t>(i)].enterable()) return i;
    return -1;
  }
  int lastEnterable() const {
    for (int i = count() - 1; i >= 0; --i)
      if (fields[static_cast<std::size_t>(i)].enterable()) return i;
    return -1;
  }
  int nextEnterable(int i) const {
    for (int k = i + 1; k < count(); ++k)
      if (fields[static_cast<std::size_t>(k)].enterable()) return k;
    return -1;
  }
  int prevEnterable(int i) const {
    for (int k = i - 1; k >= 0; --k)
      if (fields[static_cast<std::size_t>(k)].enterable()) return k;
    return -1;
  }

  // The nearest enterable field on the closest row above (dir -1) or below
  // (dir +1) the current field, judged by the cursor's column.
  int fieldByPosition(int dir) {
    const FieldRun& c = f(cur);
    const int col = c.def.col + (c.width() > 0 ? c.pic.column[static_cast<std::size_t>(cursor)] : 0);
    int bestRow = -1;
    for (const FieldRun& g : fields) {
      if (!g.enterable()) continue;
      if (dir < 0 ? g.def.row < c.def.row : g.def.row > c.def.row) {
        if (bestRow < 0 || (dir < 0 ? g.def.row > bestRow : g.def.row < bestRow)) bestRow = g.def.row;
      }
    }
    if (bestRow < 0) return -1;
    int best = -1, bestDist = 0;
    for (int i = 0; i < count(); ++i) {
      const FieldRun& g = f(i);
      if (!g.enterable() || g.def.row != bestRow) continue;
      const int l = g.def.col, r = g.def.col + std::max(g.pic.displayWidth, 1) - 1;
      const int dist = col < l ? l - col : (col > r ? col - r : 0);
      if (best < 0 || dist < bestDist) best = i, bestDist = dist;
    }
    return best;
  }

  std::string shown(const FieldRun& g) const {
    return (g.def.options & kFieldUpper) ? toUpperText(g.work) : g.work;
  }

  void drawField(int i) {
    FieldRun& g = f(i);
    const uint8_t attr = !g.enterable() ? colors.display : (i == cur ? colors.active : colors.field);
    const std::string text = shown(g);
    CellScreen& scr = screen();
    const int row = originRow + g.def.row;
    for (const auto& [col, ch] : g.pic.literals)
      scr.put(row, originCol + g.def.col + col, static_cast<uint8_t>(ch), colors.label);
    for (int p = 0; p < g.width(); ++p) {
      const uint8_t ch = p < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<std::size_t>(p)]) : ' ';
      scr.put(row, originCol + g.def.col + g.pic.column[static_cast<std::size_t>(p)], ch, attr);
    }
  }

  void placeCursor() {
    FieldRun& g = f(cur);
    const int maxPos = std::max(0, g.width() - 1);
    cursor = std::clamp(cursor, 0, maxPos);
    const int col = g.width() > 0 ? g.pic.column[static_cast<std::size_t>(cursor)] : 0;
    setCursor(originRow + g.def.row, originCol + g.def.col + col);
  }

  // Case options, and right-justification when the cursor leaves.
  void applyOptions(FieldRun& g) {
    if (g.def.options & kFieldUpper) g.work = toUpperText(g.work);
    if (g.def.options & kFieldMixed) g.work = toMixedText(g.work);
    if (g.def.options & kFieldRight) {
      std::string t = std::string(TRIMSPACES(g.work));
      if (!t.empty()) g.work = std::string(static_cast<std::size_t>(g.width()) - t.size(), ' ') + t;
    }
  }

  // Runs the check of field i with the text cursor in it (the error box
  // places itself by the cursor). True when accepted.
  bool runCheck(int i) {
    FieldRun& g = f(i);
    if (!g.def.check) {
      g.validated = true;
      return true;
    }
    const int saved = cur;
    const int savedCursor = cursor;
    cur = i;
    cursor = 0;
    placeCursor();
    std::string text = g.work;
    const int rc = g.def.check(text);
    if (rc == 0) {
      g.work = text.substr(0, static_cast<std::size_t>(g.width()));
      g.validated = true;
    }
    cur = saved;
    cursor = savedCursor;
    drawField(i);
    return rc == 0;
  }

  // Leaving the current field: options, then the check. False keeps the
  // cursor in the field at its first position.
  bool leave() {
    FieldRun& g = f(cur);
    if (!g.changed) return true;
    applyOptions(g);
    drawField(cur);
    if (!g.validated && !runCheck(cur)) {
      cursor = 0;
      firstAction = true;
      return false;
    }
    return true;
  }

  // The cursor enters field i; runs its before-field hook.
  int enter(int i, Arrival how, Form& form) {
    const int old = cur;
    cur = i;
    if (old >= 0 && old != i) drawField(old);
    drawField(i);
    cursor = 0;
    firstAction = true;
    arrival = how;
    if (f(i).def.help != 0) setHelpCategory(f(i).def.help);  // else the screen's own stays
    placeCursor();
    if (f(i).def.beforeField) {
      FieldHookContext ctx(form, i);
      const int rc = f(i).def.beforeField(ctx);
      drawField(i);
      placeCursor();
      if (rc != kOk) return rc;
    }
    return kOk;
  }

  // Moves to another field when the current one may be left. -1: stayed.
  int moveTo(int i, Arrival how, Form& form) {
    if (!leave()) return -1;
    return enter(i, how, form);
  }

  // Completion: 1 when every field passed and the buffers were written,
  // 0 when a field took the cursor (a failure of its hook in *hookRc).
  int complete(Form& form, int* hookRc) {
    *hookRc = kOk;
    for (int i = 0; i < count(); ++i) {
      FieldRun& g = f(i);
      if (!g.enterable()) continue;
      if (g.changed) {
        applyOptions(g);
        drawField(i);
      }
      if ((g.def.options & kFieldRequired) && ISALLSPACES(g.work)) {
        *hookRc = enter(i, Arrival::Jump, form);
        return 0;
      }
      if (g.changed && !g.validated && !runCheck(i)) {
        *hookRc = enter(i, Arrival::Jump, form);
        return 0;
      }
    }
    for (FieldRun& g : fields) {
      if (!g.changed) continue;
      std::string text = (g.def.options & kFieldTrim) ? std::string(TRIMSPACES(g.work)) : g.work;
      std::memcpy(g.def.buffer, text.data(), text.size());
      g.def.buffer[text.size()] = '\0';
    }
    return 1;
  }

  // Text changed by an edit of field i.
  void edited(FieldRun& g) {
    if (g.def.options & kFieldMixed) g.work = toMixedText(g.work);
    g.changed = true;
    g.validated = false;
  }

  // True when every character from position `from` may stand where it is.
  static bool fitsFrom(const FieldRun& g, const std::string& s, int from) {
    for (int p = from; p < static_cast<int>(s.size()); ++p)
      if (!g.pic.accepts(p, static_cast<uint8_t>(s[static_cast<std::size_t>(p)]))) return false;
    return static_cast<int>(s.size()) <= g.width();
  }

  uint8_t convert(const FieldRun& g, uint8_t c, int pos) const {
    if (g.def.options & kFieldUpper) return toUpper(c);
    if (g.def.options & kFieldMixed) {
      const bool start = pos == 0 || mixedCaseBreak(static_cast<uint8_t>(g.work[static_cast<std::size_t>(pos - 1)]));
      return start ? toUpper(c) : c;
    }
    return c;
  }

  void typeChar(uint8_t raw) {
    FieldRun& g = f(cur);
    if (g.width() == 0) return;
    if (filled) {
      // The character before filled the field's last place: the cursor
      // shows there, but nothing is written over it.
      beep();
      filledNow = true;
      return;
    }
    if (firstAction && !g.work.empty()) {
      const uint8_t c = convert(g, raw, 0);
      if (!g.pic.accepts(0, c)) return;
      g.work.assign(1, static_cast<char>(c));
      cursor = 1;
    } else {
      const int len = static_cast<int>(g.work.size());
      const int pos = std::min(cursor, len);
      const uint8_t c = convert(g, raw, pos);
      if (!g.pic.accepts(pos, c)) return;
      std::string next = g.work;
      if (insert && pos < len) {
        next.insert(static_cast<std::size_t>(pos), 1, static_cast<char>(c));
        if (!fitsFrom(g, next, pos + 1)) return;
      } else if (pos < len) {
        next[static_cast<std::size_t>(pos)] = static_cast<char>(c);
      } else {
        next.push_back(static_cast<char>(c));
      }
      g.work = std::move(next);
      cursor = pos + 1;
    }
    filledNow = cursor >= g.width();
    firstAction = false;
    edited(g);
  }

  // Removes [from, to) of the current field when what follows still fits.
  void erase(int from, int to) {
    FieldRun& g = f(cur);
    const int len = static_cast<int>(g.work.size());
    from = std::clamp(from, 0, len);
    to = std::clamp(to, from, len);
    if (from == to) return;
    std::string next = g.work;
    next.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    if (!fitsFrom(g, next, from)) return;
    g.work = std::move(next);
    cursor = from;
    edited(g);
  }

  int endPos(const FieldRun& g) const {
    return std::min(static_cast<int>(g.work.size()), std::max(0, g.width() - 1));
  }

  int wordLeft(const std::string& s, int pos) const {
    pos = std::min(pos, static_cast<int>(s.size()));
    while (pos > 0 && s[static_cast<std::size_t>(pos - 1)] == ' ') --pos;
    while (pos > 0 && s[static_cast<std::size_t>(pos - 1)] != ' ') --pos;
    return pos;
  }
  int wordRight(const std::string& s, int pos) const {
    const int len = static_cast<int>(s.size());
    while (pos < len && s[static_cast<std::size_t>(pos)] != ' ') ++pos;
    while (pos < len && s[static_cast<std::size_t>(pos)] == ' ') ++pos;
    return pos;
  }

  // Editing keys inside the current field; false when the key is not one.
  // Every one but Ins counts as the field's first action.
  bool editKey(uint16_t k) {
    if (k == key::Ins) {
      insert = !insert;
      setCursorShape(insert ? CursorShape::Insert : CursorShape::Overwrite);
      return true;
    }
    if (k == key::CtrlR) {
      restoreField();
    } else if (!cursorKey(k) && !deleteKey(k)) {
      uint8_t c = 0;
      if (!typedChar(k, &c)) return false;
      typeChar(c);  // a rejected character is no first action
      return true;
    }
    firstAction = false;
    return true;
  }

  // Ctrl-R: the field's text as it was when the form started.
  void restoreField() {
    FieldRun& g = f(cur);
    g.work = g.start;
    g.changed = false;
    g.validated = true;
    cursor = 0;
  }

  // Moves of the cursor inside the field; false when the key is not one.
  bool cursorKey(uint16_t k) {
    const FieldRun& g = f(cur);
    switch (k) {
      case key::Left: if (cursor > 0) --cursor; return true;
      case key::Right: if (cursor < endPos(g)) ++cursor; return true;
      case key::Home: cursor = 0; return true;
      case key::End: cursor = endPos(g); return true;
      case key::CtrlLeft: cursor = wordLeft(g.work, cursor); return true;
      case key::CtrlRight: cursor = std::min(wordRight(g.work, cursor), endPos(g)); return true;
      default: return false;
    }
  }

  // Keys that delete text; false when the key is not one.
  bool deleteKey(uint16_t k) {
    const FieldRun& g = f(cur);
    const int len = static_cast<int>(g.work.size());
    switch (k) {
      case key::Backspace:
        // At the last position of a full field the cursor stands on the
        // last character: Backspace takes the one left of it.
        if (cursor > 0 && cursor <= len) erase(cursor - 1, cursor);
        return true;
      case key::Del: erase(cursor, cursor + 1); return true;
      case key::CtrlBackspace: erase(wordLeft(g.work, cursor), cursor); return true;
      case key::CtrlT: erase(cursor, wordRight(g.work, cursor)); return true;
      case key::CtrlU: erase(cursor, len); return true;
      case key::CtrlY: clearToEnd(len); return true;
      default: return false;
    }
  }

  // Ctrl-Y: the rest of the field and every field after it.
  void clearToEnd(int len) {
    erase(cursor, len);
    for (int i = cur + 1; i < count(); ++i) {
      FieldRun& h = f(i);
      if (!h.enterable() || h.work.empty()) continue;
      h.work.clear();
      h.changed = true;
      h.validated = false;
      drawField(i);
    }
  }

  // ---- one run ----

  // Every field and label inside the window: kOk, or the code of the first
  // one that is not.
  int checkLayout(const WindowInfo& win) const {
    for (const FieldRun& g : fields) {
      if (g.def.row < 0 || g.def.row >= win.innerRows || g.def.col < 0) return kBadCoords;
      if (g.def.col + g.pic.displayWidth > win.innerCols) return kTooLong;
      if (g.def.label.empty()) continue;
      if (g.def.labelRow < 0 || g.def.labelRow >= win.innerRows || g.def.labelCol < 0) return kBadCoords;
      if (g.def.labelCol + static_cast<int>(g.def.label.size()) > win.innerCols) return kTooLong;
    }
    return kOk;
  }

  // The buffers as the starting texts, overwrite mode, no field entered.
  void startRun() {
    for (FieldRun& g : fields) {
      const std::size_t len = strnlen(g.def.buffer, g.def.bufferSize - 1);
      g.start.assign(g.def.buffer, std::min(len, static_cast<std::size_t>(g.width())));
      g.work = g.start;
      g.changed = false;
      g.validated = true;
    }
    if (commandStore) *commandStore = 0;
    insert = false;
    cur = -1;
  }

  // The field with startTag when the cursor may enter it, else `first`.
  int startField(int startTag, int first) {
    int start = first;
    for (int i = 0; i < count(); ++i)
      if (f(i).def.tag == startTag && f(i).enterable()) start = i;
    return start;
  }

  // Labels and fields drawn, the start field entered, then keys until the
  // form completes, is left with Esc or a hook ends it.
  int runFields(int startTag, int first, Form& form, int* endTag) {
    for (const FieldRun& g : fields)
      if (!g.def.label.empty())
        screen().putText(originRow + g.def.labelRow, originCol + g.def.labelCol, g.def.label, colors.label);
    const int start = startField(startTag, first);
    for (int i = 0; i < count(); ++i) drawField(i);
    if (int rc = enter(start, Arrival::Start, form); rc != kOk) return rc;
    for (;;) {
      drawField(cur);
      placeCursor();
      const uint16_t k = getKey();
      if (k == key::Esc) return kEscape;
      // Only a character typed right after the last one finds the field full.
      filled = filledNow;
      filledNow = false;
      const KeyResult r = handleKey(k, form);
      if (r.rc > 0) return r.rc;  // a hook's failure; -1 only means the cursor stayed
      if (!r.complete) continue;
      if (const std::optional<int> rc = tryComplete(form, endTag)) return *rc;
    }
  }

  // What a key did: rc from entering a field (-1: the cursor stayed), and
  // whether the form is to complete now.
  struct KeyResult {
    int rc = kOk;
    bool complete = false;
  };

  // The field and place of a screen cell: false when no field one can
  // enter shows there.
  bool fieldAt(MouseAt at, int* index, int* place) const {
    for (int i = 0; i < count(); ++i) {
      const FieldRun& g = fields[static_cast<std::size_t>(i)];
      if (!g.enterable() || at.row != originRow + g.def.row) continue;
      for (int p = 0; p < g.width(); ++p) {
        if (at.col != originCol + g.def.col + g.pic.column[static_cast<std::size_t>(p)]) continue;
        *index = i;
        *place = p;
        return true;
      }
    }
    return false;
  }

  // A click in a field puts the cursor there (not past the text), leaving
  // the field it was in as Tab would.
  KeyResult clickAt(MouseAt at, Form& form) {
    int index = 0, place = 0;
    if (!fieldAt(at, &index, &place)) return {};
    if (index != cur) {
      if (enterOnly) return {};
      const int rc = moveTo(index, Arrival::Jump, form);
      if (cur != index) return {rc, false};
    }
    cursor = std::min(place, static_cast<int>(f(cur).work.size()));
    firstAction = false;
    return {};
  }

  KeyResult handleKey(uint16_t k, Form& form) {
    if (k == key::Click) return clickAt(mouseAt(), form);
    if (endingKey(k)) return {kOk, true};
    if (fieldMoveKey(k)) return enterOnly ? KeyResult{} : moveKey(k, form);
    editKey(k);
    return {};
  }

  // Command keys (stored for the caller), Ctrl-Enter, and Enter in a
  // one-line prompt complete the form from any field.
  bool endingKey(uint16_t k) {
    if (std::find(commandKeys.begin(), commandKeys.end(), k) != commandKeys.end()) {
      if (commandStore) *commandStore = k;
      return true;
    }
    return k == key::CtrlEnter || (k == key::Enter && enterOnly);
  }

  static bool fieldMoveKey(uint16_t k) {
    return k == key::Enter || k == key::Tab || k == key::ShiftTab || k == key::Up || k == key::Down ||
           k == key::CtrlHome || k == key::CtrlEnd;
  }

  // The field Enter, Tab, Shift-Tab, Up or Down goes to (-1: none) and the
  // way the cursor arrives there.
  int stepTarget(uint16_t k, Arrival* how) {
    const bool forward = k == key::Enter || k == key::Tab || k == key::Down;
    *how = forward ? Arrival::Forward : Arrival::Backward;
    if (byPosition && (k == key::Up || k == key::Down)) return fieldByPosition(forward ? 1 : -1);
    return forward ? nextEnterable(cur) : prevEnterable(cur);
  }

  // Movement between fields; leave() runs the options and the check of the
  // field being left first. Past the first or last field the form completes.
  KeyResult moveKey(uint16_t k, Form& form) {
    if (k == key::CtrlHome || k == key::CtrlEnd) {
      const int to = k == key::CtrlHome ? firstEnterable() : lastEnterable();
      return {to != cur ? moveTo(to, Arrival::Jump, form) : kOk, false};
    }
    Arrival how = Arrival::Forward;
    const int to = stepTarget(k, &how);
    if (to < 0) return {kOk, true};
    return {moveTo(to, how, form), false};
  }

  // Completion; none when a field took the cursor and the form goes on.
  std::optional<int> tryComplete(Form& form, int* endTag) {
    const int endedIn = f(cur).def.tag;
    int hookRc = kOk;
    if (complete(form, &hookRc) == 1) {
      if (endTag) *endTag = endedIn;
      return kOk;
    }
    if (commandStore) *commandStore = 0;
    if (hookRc != kOk) return hookRc;
    return std::nullopt;
  }
};

// ---- hook context ----

int FieldHookContext::tag() const { return form_.s_->f(index_).def.tag; }
Arrival FieldHookContext::arrival() const { return form_.s_->arrival; }
std::string FieldHookContext::text() const { return form_.s_->f(index_).work; }

void FieldHookContext::setText(const std::string& text) {
  Form::State& s = *form_.s_;
  FieldRun& g = s.f(index_);
  g.work = text.substr(0, static_cast<std::size_t>(g.width()));
  if (g.def.options & kFieldUpper) g.work = toUpperText(g.work);
  if (g.def.options & kFieldMixed) g.work = toMixedText(g.work);
  s.drawField(index_);
}

void FieldHookContext::markChanged() {
  FieldRun& g = form_.s_->f(index_);
  g.changed = true;
  g.validated = false;
}

void FieldHookContext::passOn() { pushKey(cameBackward() ? key::ShiftTab : key::Tab); }

// ---- form ----

Form::Form() : s_(std::make_unique<State>()) {}
Form::~Form() = default;

int Form::addField(const FieldDef& def) {
  FieldRun g;
  g.def = def;
  if (const int rc = parsePicture(def.picture, g.pic); rc != kOk) return rc;
  if (def.buffer == nullptr || def.bufferSize < static_cast<std::size_t>(g.width()) + 1) return kTooLong;
  for (const FieldRun& h : s_->fields)
    if (h.def.tag == def.tag) return kBadTag;
  s_->fields.push_back(std::move(g));
  return kOk;
}

void Form::setColors(const FormColors& colors) { s_->colors = colors; }

void Form::setCommandKeys(std::vector<uint16_t> keys, uint16_t* store) {
  s_->commandKeys = std::move(keys);
  s_->commandStore = store;
}

void Form::setUpDownByPosition(bool on) { s_->byPosition = on; }
void Form::setEnterOnly(bool on) { s_->enterOnly = on; }
bool Form::insertMode() const { return s_->insert; }

int Form::run(int startTag, int* endTag) {
  State& s = *s_;
  if (s.fields.empty()) return kNoFields;
  const WindowInfo* win = currentWindow();
  if (win == nullptr) return kNoWindow;
  s.originRow = win->innerTop;
  s.originCol = win->innerLeft;
  if (const int rc = s.checkLayout(*win); rc != kOk) return rc;
  const int first = s.firstEnterable();
  if (first < 0) return kNoEnabledField;
  s.startRun();

  CellScreen& cs = screen();
  const bool wasVisible = cs.cursorVisible();
  const CursorShape oldShape = cs.cursorShape();
  setCursorShape(CursorShape::Overwrite);
  showCursor();
  const int rc = s.runFields(startTag, first, *this, endTag);
  setCursorShape(oldShape);
  if (!wasVisible) hideCursor();
  return rc;
}

}  // namespace scr
