// Any bytes as KORVELAN.HLP: lookups and every page reached must stay in
// bounds and end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HelpFile file;
  file.setBytes(std::vector<uint8_t>(data, data + size));
  for (uint16_t category : {uint16_t{0}, uint16_t{1}, uint16_t{103}}) {
    auto at = file.find(category);
    for (int pages = 0; at && pages < 64; ++pages) {
      HelpPage page = file.page(*at);
      for (const HelpLink& link : page.links) (void)file.find(link.name);
      at = page.next;
    }
  }
  (void)file.find(std::string("Colors"));
  return 0;
}
