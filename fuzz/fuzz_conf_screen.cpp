// Any keys through the conference screen, from an empty directory each
// time: whatever is typed, the screen ends on Esc without a crash and
// leaves a table whose index leads only to live records.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/conf_screen.h"
#include "settings/conf_table.h"

namespace {

// Keys the screen reacts to, so that short inputs reach deep.
const uint16_t kKeys[] = {
    scr::key::Tab,  scr::key::ShiftTab, scr::key::Enter, scr::key::CtrlEnter, scr::key::Up,
    scr::key::Down, scr::key::PgUp,     scr::key::PgDn,  scr::key::F2,        scr::key::F3,
    scr::key::F10,  scr::key::CtrlU,    scr::key::CtrlY, scr::key::Backspace, scr::key::Del,
    scr::key::Esc,
};

const std::string& scratch() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/kvfuzz_confscreen.XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (::chdir(scratch().c_str()) != 0) return 0;
  ::unlink("KORVELAN.dbf");
  ::unlink("KORVELAN.ndx");
  ::mkdir("news", 0755);
  scr::HeadlessBackend be;
  if (scr::start(be) != 0) return 0;
  // A byte below 0x20 picks a screen key, anything else is typed.
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    be.addKey(b < 0x20 ? kKeys[b % (sizeof kKeys / sizeof kKeys[0])] : scr::key::forChar(b));
  }
  // Enough Esc to leave any error box, question and the screen itself.
  for (int i = 0; i < 8; ++i) be.addKey(scr::key::Esc);
  try {
    CONFCONFIG();
  } catch (const scr::ScriptExhausted&) {
  }
  scr::end();
  ConfFiles f;
  if (OPENCONF(f)) {
    char k[CONF_KEYLEN + 1] = {};
    for (int32_t n = TFIFIRST(f.ndx, k); n > 0; n = TFINEXT(f.ndx, k)) {
      ConfRec r {};
      if (TFDREAD(f.dbf, n, &r) != 0) __builtin_trap();  // index names a dead record
    }
    CLOSECONF(f);
  }
  return 0;
}
