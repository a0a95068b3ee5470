#include "screen/platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "screen/platform/keys.h"
#include "text/cp437.h"

namespace scr {
namespace {

// Modifier bits as xterm counts them (parameter - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// Cursor and editing keys: plain (also shifted), Ctrl, Alt.
enum Nav { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kNavCount };
constexpr std::array<std::array<uint16_t, 3>, kNavCount> kNavCodes = {{
    {key::Up, key::CtrlUp, key::AltUp},
    {key::Down, key::CtrlDown, key::AltDown},
    {key::Left, key::CtrlLeft, key::AltLeft},
    {key::Right, key::CtrlRight, key::AltRight},
    {key::Home, key::CtrlHome, key::AltHome},
    {key::End, key::CtrlEnd, key::AltEnd},
    {key::PgUp, key::CtrlPgUp, key::AltPgUp},
    {key::PgDn, key::CtrlPgDn, key::AltPgDn},
    {key::Ins, key::CtrlIns, key::AltIns},
    {key::Del, key::CtrlDel, key::AltDel},
}};

uint16_t navKey(int nav, int mods) {
  if (mods & kCtrl) return kNavCodes[nav][1];
  if (mods & kAlt) return kNavCodes[nav][2];
  return kNavCodes[nav][0];
}

uint16_t functionKey(int n, int mods) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    const int i = n - 1;
    if (mods & kCtrl) return static_cast<uint16_t>(key::CtrlF1 + (i << 8));
    if (mods & kAlt) return static_cast<uint16_t>(key::AltF1 + (i << 8));
    if (mods & kShift) return static_cast<uint16_t>(key::ShiftF1 + (i << 8));
    return key::fn(n);
  }
  const bool f11 = n == 11;
  if (mods & kCtrl) return f11 ? key::CtrlF11 : key::CtrlF12;
  if (mods & kAlt) return f11 ? key::AltF11 : key::AltF12;
  if (mods & kShift) return f11 ? key::ShiftF11 : key::ShiftF12;
  return f11 ? key::F11 : key::F12;
}

// Final letters of CSI/SS3 sequences: a navigation key or a function key.
struct FinalKey {
  char final;
  int nav;  // -1: not a navigation key
  int fn;   // 0: not a function key
};
constexpr FinalKey kFinals[] = {
    {'A', kUp, 0},   {'B', kDown, 0}, {'C', kRight, 0}, {'D', kLeft, 0},
    {'H', kHome, 0}, {'F', kEnd, 0},  {'P', -1, 1},     {'Q', -1, 2},
    {'R', -1, 3},    {'S', -1, 4},
};

// Numbers of "CSI n ~" (xterm, tmux, screen, rxvt, the Linux console).
struct TildeKey {
  int number;
  int nav;
  int fn;
  int mods;  // modifiers implied by the number itself
};
constexpr TildeKey kTildes[] = {
    {1, kHome, 0, 0}, {2, kIns, 0, 0},  {3, kDel, 0, 0},  {4, kEnd, 0, 0},
    {5, kPgUp, 0, 0}, {6, kPgDn, 0, 0}, {7, kHome, 0, 0}, {8, kEnd, 0, 0},
    {11, -1, 1, 0},   {12, -1, 2, 0},   {13, -1, 3, 0},   {14, -1, 4, 0},
    {15, -1, 5, 0},   {17, -1, 6, 0},   {18, -1, 7, 0},   {19, -1, 8, 0},
    {20, -1, 9, 0},   {21, -1, 10, 0},  {23, -1, 11, 0},  {24, -1, 12, 0},
    // rxvt and the Linux console send shifted F3-F10 as higher numbers.
    {25, -1, 3, kShift}, {26, -1, 4, kShift}, {28, -1, 5, kShift},
    {29, -1, 6, kShift}, {31, -1, 7, kShift}, {32, -1, 8, kShift},
    {33, -1, 9, kShift}, {34, -1, 10, kShift},
};

// A control byte or printable ASCII character as a key.
uint16_t plainByte(uint8_t b, uint8_t backspace) {
  switch (b) {
    case 0x0D: return key::Enter;
    case 0x0A: return key::CtrlEnter;
    case 0x09: return key::Tab;
    case 0x00: return 0x0300;  // Ctrl-2 / Ctrl-@
    case 0x1B: return key::Esc;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
  }
  if (b == 0x08 || b == 0x7F) return b == backspace ? key::Backspace : key::CtrlBackspace;
  if (b >= 1 && b <= 26) return key::ctrl(static_cast<char>('a' + b - 1));
  if (b >= 0x20 && b < 0x7F) return key::forChar(b);
  return 0;
}

// A key given as a character code and modifiers (CSI u, modifyOtherKeys).
uint16_t charWithMods(int code, int mods, uint8_t backspace) {
  if (code == 13) return (mods & kCtrl) ? key::CtrlEnter : (mods & kAlt) ? key::AltEnter : key::Enter;
  if (code == 9) return (mods & kCtrl) ? key::CtrlTab : (mods & kShift) ? key::ShiftTab : key::Tab;
  if (code == 27) return key::Esc;
  if (code == 127 || code == 8) {
    if (mods & kCtrl) return key::CtrlBackspace;
    if (mods & kAlt) return key::AltBackspace;
    return key::Backspace;
  }
  if (code < 0x20 || code > 0x7E) {
    if (code >= 0x80 && mods == 0) {
      int b = cp437::typedByte(static_cast<char32_t>(code));
      return b >= 0x80 ? static_cast<uint16_t>(b) : 0;
    }
    return code < 0x20 ? plainByte(static_cast<uint8_t>(code), backspace) : 0;
  }
  const char c = static_cast<char>(code);
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if ((mods & kCtrl) && letter) return key::ctrl(c);
  if (mods & kAlt) return key::alt(c);
  return key::forChar(static_cast<uint8_t>(c));
}

constexpr std::size_t kMaxSequence = 32;

bool isParameterByte(char c) {
  const auto b = static_cast<uint8_t>(c);
  return b >= 0x30 && b <= 0x3F;
}

// The numbers of a CSI or SS3 sequence, split by ';' or ':' (-1 where one
// is left out), and whether a private marker ('<', '?', ...) came with them.
struct Parameters {
  std::vector<int> nums;
  bool privateMarker = false;
  int get(std::size_t n, int def) const { return n < nums.size() && nums[n] >= 0 ? nums[n] : def; }
};

Parameters parseParameters(std::string_view text) {
  Parameters p;
  int cur = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 100000) cur = 100000;
    } else if (c == ';' || c == ':') {
      p.nums.push_back(cur);
      cur = -1;
    } else {
      p.privateMarker = true;
    }
  }
  p.nums.push_back(cur);
  return p;
}

// "CSI n ~" and rxvt's finals that add modifiers of their own.
struct NumberedFinal {
  char final;
  int mods;
};
constexpr NumberedFinal kNumberedFinals[] = {
    {'~', 0}, {'^', kCtrl}, {'$', kShift}, {'@', kCtrl | kShift}};

// A final letter (CSI or SS3) as a cursor or function key; 0: not one.
uint16_t letterKey(char fin, int mods) {
  for (const FinalKey& f : kFinals)
    if (f.final == fin) return f.nav >= 0 ? navKey(f.nav, mods) : functionKey(f.fn, mods);
  return 0;
}

// "CSI n ~" and its rxvt variants; 0: a number we do not know.
uint16_t numberedKey(int n, int mods) {
  for (const TildeKey& t : kTildes)
    if (t.number == n) return t.nav >= 0 ? navKey(t.nav, mods | t.mods) : functionKey(t.fn, mods | t.mods);
  return 0;
}

// The key of a complete CSI or SS3 sequence; 0: none. extraMods holds kAlt
// when rxvt sent an Esc before the sequence.
uint16_t controlSequenceKey(bool csi, char fin, const Parameters& p, int extraMods, uint8_t backspace) {
  // SS3 may carry the modifier as its only parameter (ESC O 5 A).
  const int mods = std::max(0, (csi ? p.get(1, 1) : p.get(0, 1)) - 1) | extraMods;
  if (const uint16_t k = letterKey(fin, mods)) return k;
  if (!csi) return 0;
  if (fin == 'u') return charWithMods(p.get(0, 0), mods, backspace);  // CSI code;mods u
  if (fin == '~' && p.get(0, 0) == 27)  // xterm modifyOtherKeys: 27;mods;code~
    return charWithMods(p.get(2, 0), (p.get(1, 1) - 1) | extraMods, backspace);
  for (const NumberedFinal& f : kNumberedFinals)
    if (f.final == fin) return numberedKey(p.get(0, 0), mods | f.mods);
  return 0;
}

// Esc followed by a byte that starts no sequence. Esc + digit is F1-F10 for
// terminals that keep the F keys to themselves; the rest is Alt with the key.
// None: the Esc stands alone.
std::optional<uint16_t> escapeKey(uint8_t c, uint8_t backspace) {
  if (c >= '0' && c <= '9') return key::fn(c == '0' ? 10 : c - '0');
  if (c >= 0x20 && c < 0x7F) return key::alt(static_cast<char>(c));
  if (c == backspace || c == 0x7F || c == 0x08) return key::AltBackspace;
  if (c == 0x0D) return key::AltEnter;
  return std::nullopt;
}

// The longest whole sequence of a table at the start of the input, and
// whether a longer one of the table could still come.
struct ListedMatch {
  std::size_t length = 0;
  uint16_t code = 0;
  bool longer = false;
};

ListedMatch matchListed(const std::string& buf,
                        const std::vector<std::pair<std::string, uint16_t>>& table, ListedMatch m) {
  for (const auto& [seq, code] : table) {
    if (seq.empty() || seq[0] != '\x1b') continue;
    if (buf.size() < seq.size()) {
      if (seq.compare(0, buf.size(), buf) == 0) m.longer = true;
    } else if (buf.compare(0, seq.size(), seq) == 0 && seq.size() > m.length) {
      m.length = seq.size();
      m.code = code;
    }
  }
  return m;
}

}  // namespace

const std::vector<std::pair<std::string, uint16_t>>& builtinKeySequences() {
  static const std::vector<std::pair<std::string, uint16_t>> table = {
      // Linux console F1-F5.
      {"\x1b[[A", key::F1}, {"\x1b[[B", key::F2}, {"\x1b[[C", key::F3},
      {"\x1b[[D", key::F4}, {"\x1b[[E", key::F5},
      // rxvt: Ctrl-arrows in SS3 lower case, Shift-arrows in CSI lower case.
      {"\x1bOa", key::CtrlUp}, {"\x1bOb", key::CtrlDown},
      {"\x1bOc", key::CtrlRight}, {"\x1bOd", key::CtrlLeft},
      {"\x1b[a", key::Up}, {"\x1b[b", key::Down}, {"\x1b[c", key::Right}, {"\x1b[d", key::Left},
      // Shift-Tab, keypad Enter and keypad characters in application mode.
      {"\x1b[Z", key::ShiftTab}, {"\x1bOM", key::Enter},
      {"\x1bOj", 0x092A}, {"\x1bOk", 0x0D2B}, {"\x1bOl", 0x332C}, {"\x1bOm", 0x0C2D},
      {"\x1bOn", 0x342E}, {"\x1bOo", 0x352F}, {"\x1bOX", 0x0D3D},
      {"\x1bOp", 0x0B30}, {"\x1bOq", 0x0231}, {"\x1bOr", 0x0332}, {"\x1bOs", 0x0433},
      {"\x1bOt", 0x0534}, {"\x1bOu", 0x0635}, {"\x1bOv", 0x0736}, {"\x1bOw", 0x0837},
      {"\x1bOx", 0x0938}, {"\x1bOy", 0x0A39},
  };
  return table;
}

KeyDecoder::KeyDecoder(KeyDecoderConfig config) : config_(std::move(config)) {}

void KeyDecoder::feed(const char* bytes, std::size_t count) { buf_.append(bytes, count); }

std::optional<uint16_t> KeyDecoder::next() {
  if (out_.empty()) decode(false);
  if (out_.empty()) return std::nullopt;
  uint16_t k = out_.front();
  out_.pop_front();
  if (key::isMouse(k) && !mice_.empty()) {
    lastMouse_ = mice_.front();
    mice_.pop_front();
  }
  return k;
}

void KeyDecoder::expire() { decode(true); }

void KeyDecoder::decode(bool final) {
  while (!buf_.empty()) {
    std::size_t used = decodeOne(final);
    if (used == 0) break;
    buf_.erase(0, used);
  }
}

std::size_t KeyDecoder::decodeOne(bool final) {
  const auto b = static_cast<uint8_t>(buf_[0]);
  if (discarding_) {
    if (b >= 0x30 && b <= 0x3F) return 1;
    discarding_ = false;
    if (b >= 0x40 && b <= 0x7E) return 1;
  }
  if (b == 0x1B) return decodeEscape(final);
  if (b >= 0x80) {
    if (config_.utf8) return decodeUtf8(final);
    const uint8_t ch = config_.high[b - 0x80];
    out_.push_back(ch ? ch : key::NoCp437);
    return 1;
  }
  if (uint16_t k = plainByte(b, config_.backspace)) out_.push_back(k);
  return 1;
}

std::size_t KeyDecoder::decodeEscape(bool final) {
  if (buf_.size() >= 3 && buf_[1] == '[' && buf_[2] == '<') return decodeMouse(final);
  if (buf_.size() >= 3 && buf_[1] == '[' && buf_[2] == 'M') return decodeOldMouse(final);
  if (const auto used = decodeListedSequence(final)) return *used;
  if (buf_.size() < 2) return decodeLoneEscape(final);
  const auto c1 = static_cast<uint8_t>(buf_[1]);
  if (c1 == 0x1B) return decodeDoubleEscape(final);
  if (c1 == '[' || c1 == 'O') return decodeControlSequence(1, 0, final);
  return decodeEscapeKey(c1);
}

// Whole sequences from the terminal description, then the built-in ones.
// None: neither table has the bytes at the start of buf_.
std::optional<std::size_t> KeyDecoder::decodeListedSequence(bool final) {
  ListedMatch m = matchListed(buf_, config_.sequences, {});
  if (m.length == 0) m = matchListed(buf_, builtinKeySequences(), m);
  if (m.longer && !final) return 0;
  if (m.length == 0) return std::nullopt;
  out_.push_back(m.code);
  return m.length;
}

// An Esc with nothing after it is Esc once the wait has run out.
std::size_t KeyDecoder::decodeLoneEscape(bool final) {
  if (!final) return 0;
  out_.push_back(key::Esc);
  return 1;
}

// Esc Esc [ ... is an Alt-modified key on rxvt; otherwise two Escs.
std::size_t KeyDecoder::decodeDoubleEscape(bool final) {
  if (buf_.size() < 3) return decodeLoneEscape(final);
  if (buf_[2] != '[' && buf_[2] != 'O') {
    out_.push_back(key::Esc);
    return 1;
  }
  return decodeControlSequence(2, kAlt, final);
}

// Esc [ (CSI) or Esc O (SS3) at buf_[start]: parameter bytes, then the
// final byte that names the key.
std::size_t KeyDecoder::decodeControlSequence(std::size_t start, int extraMods, bool final) {
  std::size_t i = start + 1;
  while (i < buf_.size() && isParameterByte(buf_[i]) && i - start < kMaxSequence) ++i;
  if (i - start >= kMaxSequence) {
    discarding_ = true;  // runaway: drop it up to its final byte
    return i;
  }
  if (i >= buf_.size()) return decodeCutSequence(start, extraMods, final);
  const Parameters params = parseParameters(std::string_view(buf_).substr(start + 1, i - start - 1));
  if (params.privateMarker) return i + 1;  // mouse reports and other replies
  const bool csi = buf_[start] == '[';
  if (uint16_t k = controlSequenceKey(csi, buf_[i], params, extraMods, config_.backspace))
    out_.push_back(k);
  return i + 1;  // a sequence we do not know is ignored
}

// A sequence still without its final byte when the wait ran out: Esc [ and
// Esc O alone are Alt-[ and Alt-O, anything longer is dropped.
std::size_t KeyDecoder::decodeCutSequence(std::size_t start, int extraMods, bool final) {
  if (!final) return 0;
  if (buf_.size() == start + 1 && extraMods == 0) out_.push_back(key::alt(buf_[start]));
  return buf_.size();
}

// Esc and one more byte that does not begin a sequence.
std::size_t KeyDecoder::decodeEscapeKey(uint8_t c) {
  const std::optional<uint16_t> k = escapeKey(c, config_.backspace);
  if (!k) {
    out_.push_back(key::Esc);  // the byte after it is a key of its own
    return 1;
  }
  out_.push_back(*k);
  return 2;
}

std::size_t KeyDecoder::decodeUtf8(bool final) {
  const auto lead = static_cast<uint8_t>(buf_[0]);
  std::size_t len;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 1;  // not a lead byte
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= buf_.size()) return final ? i : 0;
    const auto c = static_cast<uint8_t>(buf_[i]);
    if ((c & 0xC0) != 0x80) return i;  // broken: drop what came so far
    cp = (cp << 6) | (c & 0x3F);
  }
  const int b = cp437::typedByte(cp);
  out_.push_back(b >= 0x80 ? static_cast<uint16_t>(b) : key::NoCp437);
  return len;
}

// What a mouse report means: a press of the left button is a click, the
// wheel turns one way or the other; releases, drags and the other buttons
// mean nothing here. Shift, Alt and Ctrl (4, 8, 16) are left out first.
struct MouseRule {
  int button;
  char final;  // M: pressed, m: released (SGR only)
  uint16_t code;
};
constexpr MouseRule kMouseRules[] = {
    {0, 'M', key::Click},
    {64, 'M', key::WheelUp},
    {65, 'M', key::WheelDown},
};

void KeyDecoder::mouseKey(int button, char final, int x, int y) {
  button &= ~(4 | 8 | 16);
  for (const MouseRule& r : kMouseRules) {
    if (r.button != button || r.final != final) continue;
    out_.push_back(r.code);
    mice_.push_back(MouseAt{y - 1, x - 1});
    return;
  }
}

// Esc [ < button ; column ; row M|m, numbers in decimal from 1. A report
// broken off by another byte is dropped up to that byte.
std::size_t KeyDecoder::decodeMouse(bool final) {
  int value[3] = {0, 0, 0};
  int n = 0;
  for (std::size_t i = 3; i < buf_.size(); ++i) {
    const char c = buf_[i];
    if (c >= '0' && c <= '9') {
      if (value[n] > 9999) return i + 1;
      value[n] = value[n] * 10 + (c - '0');
    } else if (c == ';' && n < 2) {
      ++n;
    } else if ((c == 'M' || c == 'm') && n == 2) {
      mouseKey(value[0], c, value[1], value[2]);
      return i + 1;
    } else {
      return i + 1;
    }
  }
  return final ? buf_.size() : 0;
}

// Esc [ M and three bytes, each 32 more than the button, column and row
// (from 1): what a terminal without SGR reports sends.
std::size_t KeyDecoder::decodeOldMouse(bool final) {
  if (buf_.size() < 6) return final ? buf_.size() : 0;
  const auto b = static_cast<uint8_t>(buf_[3]), x = static_cast<uint8_t>(buf_[4]),
             y = static_cast<uint8_t>(buf_[5]);
  if (b >= 32 && x > 32 && y > 32) mouseKey(b - 32, 'M', x - 32, y - 32);
  return 6;
}

}  // namespace scr
