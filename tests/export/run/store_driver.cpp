// A real process that runs one stored operation of Korvelan headless, for
// the crash tests to kill: `store_driver create CONF TITLE LINE` creates an
// item (title, one line, saved); `store_driver export CONF` exports the
// conference with every item included (F10 in the selection window), and
// exits 1 with the export's message when it wrote no bulletin.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/run/export_news.h"
#include "news/create_news.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/conf_pick.h"
#include "settings/conf_table.h"
#include "settings/options.h"

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  const std::string what = argv[1];
  const int conf = std::atoi(argv[2]);
  scr::HeadlessBackend backend(25);
  if (scr::start(backend) != 0) return 1;
  READOPTIONS();
  // Whatever the operation asks once its keys are used up is answered Esc.
  backend.setIdle([](scr::HeadlessBackend& b) { b.addKey(scr::key::Esc); });
  if (what == "create" && argc == 5) {
    for (const char* p = argv[3]; *p; ++p) backend.addKey(scr::key::forChar(static_cast<unsigned char>(*p)));
    backend.addKey(scr::key::Enter);
    for (const char* p = argv[4]; *p; ++p) backend.addKey(scr::key::forChar(static_cast<unsigned char>(*p)));
    backend.addKey(scr::key::ctrl('k'));
    backend.addKey(scr::key::ctrl('q'));
    CREATENEWS(static_cast<int16_t>(conf));
  } else if (what == "export") {
    backend.addKey(scr::key::F10);
    const ExportOutcome outcome = EXPORTCONF(static_cast<int16_t>(conf), ExportChoice::Select);
    if (outcome.end != ExportEnd::Written) {
      scr::end();
      std::fprintf(stderr, "%s\n", outcome.message.c_str());
      return 1;
    }
  } else {
    return 64;
  }
  scr::end();
  return 0;
}
