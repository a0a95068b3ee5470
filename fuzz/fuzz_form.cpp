// Random pictures, options and key sequences through a two-field form: no
// crash, and every buffer stays NUL-terminated within its field width.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/core/errors.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "screen/widgets/form.h"
#include "screen/widgets/picture.h"

namespace {

namespace key = scr::key;

const uint16_t kKeys[] = {
    key::Enter,    key::Tab,       key::ShiftTab,  key::Up,      key::Down,      key::Left,
    key::Right,    key::Home,      key::End,       key::CtrlHome, key::CtrlEnd,  key::CtrlLeft,
    key::CtrlRight, key::Backspace, key::Del,      key::CtrlBackspace, key::CtrlT, key::CtrlU,
    key::Ins,      key::CtrlR,     key::CtrlY,     key::CtrlEnter, key::F10,     key::PgDn,
};

// The modulus below uses sizeof minus one, so the closing NUL is never drawn as a picture
// character.
const char kPictureChars[] = "%#*WP<>'ANx -";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The low six bits are field options; bit 6 of the same byte separately sets the up/down mode
  // further on.
  const unsigned options = data[0] & 0x3F;
  const std::size_t picLen = 1 + data[1] % 24;
  std::size_t i = 2;
  std::string picture;
  // i is left just past the picture bytes, and the key script starts from there.
  for (; i < size && picture.size() < picLen; ++i)
    picture.push_back(kPictureChars[data[i] % (sizeof kPictureChars - 1)]);
  scr::Picture pic;
  // Leaving here needs no scr::end, because the screen has not been started yet.
  if (scr::parsePicture(picture, pic) != scr::kOk) return 0;

  scr::HeadlessBackend backend;
  scr::start(backend);
  scr::WindowLayout w;
  w.rect = scr::Rect{2, 0, 10, 79};
  w.box = 3;
  scr::openWindow(w);

  std::array<char, 40> a{}, b{};
  std::strcpy(a.data(), "start");
  uint16_t cmd = 0;
  scr::Form form;
  form.setCommandKeys(scr::standardCommandKeys(), &cmd);
  form.setUpDownByPosition(data[0] & 0x40);
  scr::FieldDef f1;
  f1.tag = 1;
  f1.row = 0;
  f1.col = 2;
  f1.picture = picture;
  f1.buffer = a.data();
  f1.bufferSize = a.size();
  // The first field never gets the display flag, whatever the input says; the second takes the
  // options as drawn.
  f1.options = options & ~static_cast<unsigned>(scr::kFieldDisplay);
  // Returns 1 for lengths 3, 10, 17 and so on, so both results of a check turn up while typing.
  f1.check = [](std::string& t) { return t.size() % 7 == 3 ? 1 : 0; };
  scr::FieldDef f2 = f1;
  f2.tag = 2;
  f2.row = 2;
  f2.buffer = b.data();
  f2.bufferSize = b.size();
  f2.options = options;
  f2.check = nullptr;
  form.addField(f1);
  form.addField(f2);

  // Bytes go in pairs: an odd first byte picks a key from the table, an even one types the second
  // byte as a character. A single byte left at the end is ignored.
  for (; i + 1 < size; i += 2) {
    if (data[i] & 1) backend.addKey(kKeys[data[i + 1] % (sizeof kKeys / sizeof kKeys[0])]);
    else backend.addKey(key::forChar(data[i + 1]));
  }
  backend.addKey(key::Esc);
  try {
    form.run(1);
  } catch (const scr::ScriptExhausted&) {
  }
  for (const auto* buf : {&a, &b}) {
    const std::size_t len = strnlen(buf->data(), buf->size());
    if (len == buf->size()) std::abort();
    // The preset "start" may be wider than a narrow picture, so the width test is skipped for the
    // first buffer while it still holds that text.
    if (buf != &a || std::strcmp(a.data(), "start") != 0)
      if (static_cast<int>(len) > pic.width()) std::abort();
  }
  scr::end();
  return 0;
}
