// Board settings straight from a damaged options file (texts without their
// NUL, any attribute), any title and item text: the Simple layout writes
// both files without reading past a field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "export/layouts/colour_codes.h"
#include "export/layouts/simple_item.h"
#include "settings/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(BoardOptionsT) + 2) return 0;
  std::memcpy(&BoardOptions, data, sizeof(BoardOptionsT));
  data += sizeof(BoardOptionsT);
  size -= sizeof(BoardOptionsT);

  EXPORTJOB job;
  // The conference's Sysop slot, possibly unterminated as well.
  const size_t sysop = size < sizeof job.Conf.Sysop ? size : sizeof job.Conf.Sysop;
  std::memcpy(job.Conf.Sysop, data, sysop);
  data += sysop;
  size -= sysop;
  const size_t title = size / 4;
  job.Item.Title.assign(reinterpret_cast<const char*>(data), title);
  job.ItemText.assign(reinterpret_cast<const char*>(data) + title, size - title);
  job.FooterDone = (title & 1) != 0;

  BulletinText colour, plain;
  SIMPLEBODY(job, colour, &plain);
  // The plain copy never carries a code the layout added.
  if (BoardOptions.Codes == 'A' && plain.bytes().size() >= colour.bytes().size() &&
      !colour.bytes().empty())
    __builtin_trap();
  return 0;
}
