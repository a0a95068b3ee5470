// Terminal input bytes -> PC BIOS key codes, and the terminal's mouse
// reports (SGR 1006: Esc [ < button ; column ; row M or m, and the older
// Esc [ M and three bytes) -> mouse keys. Pure: no I/O, no clock. The
// terminal backend feeds whatever it read; complete keys come out of next().
// An incomplete sequence (a lone Esc, half a UTF-8 character, a CSI cut by
// a read) stays pending until more bytes arrive or the caller, after its
// short wait, calls expire(): then a lone Esc is Esc, Esc [ and Esc O are
// Alt-[ and Alt-O, and cut sequences and broken bytes are dropped.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/platform/mouse.h"

namespace scr {

struct KeyDecoderConfig {
  // The byte the terminal's Backspace key sends (terminfo kbs): 0x7F or
  // 0x08. The other one of the two is Ctrl-Backspace.
  uint8_t backspace = 0x7F;
  // Sequences from the terminal description, checked before the built-in
  // xterm, rxvt and Linux console tables.
  std::vector<std::pair<std::string, uint16_t>> sequences;
  // Bytes above 127: UTF-8 characters, or (utf8 false) single bytes of the
  // terminal's codeset, high[byte - 128] the CP437 character each one is
  // (0: none). A character CP437 has no form for is key::NoCp437.
  bool utf8 = true;
  std::array<uint8_t, 128> high{};
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderConfig config = {});

  void feed(const char* bytes, std::size_t count);
  void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }
  // The next complete key, if any.
  std::optional<uint16_t> next();
  // True while bytes wait for the rest of a sequence (once next() has
  // handed out every complete key).
  bool pending() const { return !buf_.empty(); }
  // The wait for the rest ran out: decode what is pending as it stands.
  void expire();
  // The place of the last mouse key next() handed out.
  MouseAt lastMouse() const { return lastMouse_; }

 private:
  void decode(bool final);
  // Bytes used by a complete key at the start of buf_ (0: need more).
  std::size_t decodeOne(bool final);
  std::size_t decodeEscape(bool final);
  // The kinds of sequence that start with Esc.
  std::optional<std::size_t> decodeListedSequence(bool final);
  std::size_t decodeLoneEscape(bool final);
  std::size_t decodeDoubleEscape(bool final);
  std::size_t decodeControlSequence(std::size_t start, int extraMods, bool final);
  std::size_t decodeCutSequence(std::size_t start, int extraMods, bool final);
  std::size_t decodeEscapeKey(uint8_t c);
  std::size_t decodeUtf8(bool final);
  std::size_t decodeMouse(bool final);
  std::size_t decodeOldMouse(bool final);
  void mouseKey(int button, char final, int x, int y);

  KeyDecoderConfig config_;
  std::string buf_;
  std::deque<uint16_t> out_;
  std::deque<MouseAt> mice_;  // the place of each mouse key in out_, in order
  MouseAt lastMouse_;
  bool discarding_ = false;  // inside an over-long sequence
};

// The built-in table: sequences of xterm, tmux/screen, rxvt and the Linux
// console that are not covered by the general CSI/SS3 rules.
const std::vector<std::pair<std::string, uint16_t>>& builtinKeySequences();

}  // namespace scr
