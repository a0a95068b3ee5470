// Any bytes as a bulletin of any dialect: the decoder keeps at most its
// row cap, and the picture does not depend on how the bytes were split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "export/layouts/bulletin_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static constexpr char kCodes[] = "APWRSx";
  const char codes = kCodes[data[0] % 6];
  const size_t maxRows = 1 + data[1] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  const size_t split = bytes.empty() ? 0 : data[2] % (bytes.size() + 1);

  const BulletinPicture whole = DECODEBULLETIN(bytes, codes, maxRows);
  if (whole.rows.size() > maxRows) std::abort();

  BulletinDecoder pieces(codes, maxRows);
  pieces.feed(bytes.substr(0, split));
  pieces.feed(bytes.substr(split));
  const BulletinPicture again = pieces.finish();
  if (again.rows != whole.rows || again.cut != whole.cut) std::abort();
  return 0;
}
