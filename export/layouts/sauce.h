// The SAUCE record that ends the ANSI colour bulletin when the board asks
// for it (settings/bulletin_switches.h), so that art viewers and file
// listings show its title, author and group.
//
// The bulletin's bytes, then one 0x1A (the end mark: every reader of the
// bulletin, View and the web page among them, stops there), then these
// 128 bytes; no comment block. Numbers little-endian, texts in CP437:
//
//   off size field     value
//     0    5 ID        "SAUCE"
//     5    2 Version   "00"
//     7   35 Title     the conference's name        blank-padded, cut
//    42   20 Author    the SysOp                    blank-padded, cut
//    62   20 Group     the board's name             blank-padded, cut
//    82    8 Date      CCYYMMDD, the day of the export (local time)
//    90    4 FileSize  bytes of the bulletin before the end mark
//    94    1 DataType  1 (character)
//    95    1 FileType  1 (ANSi)
//    96    2 TInfo1    80 (columns)
//    98    2 TInfo2    rows the bulletin fills (at most 65535)
//   100    2 TInfo3    0
//   102    2 TInfo4    0
//   104    1 Comments  0
//   105    1 TFlags    bit 0 iCE colours: clear, because the bulletin's
//                      SGR 5 is blink (the PC attribute's blink bit), not
//                      a bright background; other bits 0 (legacy
//                      letter spacing and aspect)
//   106   22 TInfoS    "IBM VGA", zero-padded
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t kSauceSize = 128;

struct SauceFields {
  std::string title, author, group;
  std::string date;  // CCYYMMDD
  uint32_t fileSize = 0;
  uint16_t rows = 0;
};

// The end mark and the record, as appended to the bulletin.
std::string SAUCETAIL(const SauceFields& f);

// Today's date as the record keeps it.
std::string SAUCETODAY();
