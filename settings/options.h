// Board settings: the BoardOptions record and its file KORVELAN.OPT.
//
// The file is the record's exact byte image, 119 bytes, no header, no
// padding, numbers little-endian:
//
//   off size field        meaning                                default
//     0   40 Bbs_Name     board name, <= 39 chars, NUL-terminated   empty
//    40   30 Sysop_Name   SysOp name, <= 29 chars, NUL-terminated   empty
//    70    1 Codes        colour dialect 'A' ANSI, 'P' PCBoard,     'A'
//                         'W' Wildcat, 'R' pipe codes,
//                         'S' Ctrl-A codes
//    71    2 Date_Fmt     date format number 0..5                   0
//    73    2 Time_Fmt     time format number 0..5                   0
//    75   10 Simple_Clr   attributes of the Simple layout           below
//    85   10 Paper_Clr    attributes of the Printer paper layout    below
//    95   10 Header_Clr   attributes of the Header layout           below
//   105    1 Send_More    'Y' after every item, 'E' once at end,    'N'
//                         'N' never
//   106   13 More_Code    "more" code line, <= 12 chars, NUL-term.  empty
//
// Colour slots within each 10-byte block (default attribute):
//   slot  Simple_Clr          Paper_Clr              Header_Clr
//     0   BBS Name    0x04    BBS Name      0x04     BBS Name    0x04
//     1   SysOp Name  0x0F    SysOp Name    0x0F     SysOp Name  0x0F
//     2   News Title  0x8E    News Title    0x8E     News Title  0x8E
//     3   Date / Time 0x02    Date / Time   0x02     Date / Time 0x02
//     4   Text Color  0x1E    Text Color 1  0xA0     Text Color  0x1E
//     5   Seperator   0x05    Text Color 2  0x70     Seperator   0x05
//     6   spare       0x07    Edges         0xF1     spare       0x07
//   7-9   spare       0x07    spare         0x07     spare       0x07
// Spare bytes keep their defaults and are otherwise never touched.
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>

// A 16-bit little-endian number stored at any offset: reads and assigns as
// an int16_t, so no misaligned int16_t is ever formed and the byte order is
// the file's on every host.
struct Le16 {
  uint8_t bytes[2];
  operator int16_t() const {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
  }
  Le16& operator=(int16_t v) {
    bytes[0] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
    bytes[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    return *this;
  }
};
static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);

struct BoardOptionsT {
  char Bbs_Name[40];
  char Sysop_Name[30];
  char Codes;
  Le16 Date_Fmt;
  Le16 Time_Fmt;
  uint8_t Simple_Clr[10];
  uint8_t Paper_Clr[10];
  uint8_t Header_Clr[10];
  char Send_More;
  char More_Code[13];
};

static_assert(sizeof(BoardOptionsT) == 119 && alignof(BoardOptionsT) == 1);
static_assert(offsetof(BoardOptionsT, Bbs_Name) == 0);
static_assert(offsetof(BoardOptionsT, Sysop_Name) == 40);
static_assert(offsetof(BoardOptionsT, Codes) == 70);
static_assert(offsetof(BoardOptionsT, Date_Fmt) == 71);
static_assert(offsetof(BoardOptionsT, Time_Fmt) == 73);
static_assert(offsetof(BoardOptionsT, Simple_Clr) == 75);
static_assert(offsetof(BoardOptionsT, Paper_Clr) == 85);
static_assert(offsetof(BoardOptionsT, Header_Clr) == 95);
static_assert(offsetof(BoardOptionsT, Send_More) == 105);
static_assert(offsetof(BoardOptionsT, More_Code) == 106);

// Slots of Simple_Clr and Header_Clr.
enum : int {
  CLR_BBS_NAME = 0,
  CLR_SYSOP_NAME = 1,
  CLR_NEWS_TITLE = 2,
  CLR_DATE_TIME = 3,
  CLR_TEXT = 4,
  CLR_SEPARATOR = 5,
};
// Slots of Paper_Clr that differ from the above (0 to 3 are the same).
enum : int {
  CLR_PAPER_TEXT1 = 4,
  CLR_PAPER_TEXT2 = 5,
  CLR_PAPER_EDGES = 6,
};

inline constexpr const char* OptionsFileName = "KORVELAN.OPT";
inline constexpr int OptionsFileSize = static_cast<int>(sizeof(BoardOptionsT));

// The board settings of this run: read once at start, written whole by
// every screen that changes them.
extern BoardOptionsT BoardOptions;

// Loads BoardOptions from KORVELAN.OPT in the current directory. A missing
// file gets the defaults, which are written. A shorter file fills only the
// leading bytes (the rest zero); a longer one gives its first 119 bytes.
// A file that is there and cannot be opened or read, or is not a regular
// file, ends the program through TFFATAL, naming it.
void READOPTIONS();

// Writes the 119 raw bytes of BoardOptions as KORVELAN.OPT, creating it or
// replacing its content. False when the file cannot be written (or is
// write-protected): the record in memory stays in effect, the file keeps
// what it held, and OPTIONSNOTSTORED says why for the error box.
[[nodiscard]] bool WRITEOPTIONS();
std::string OPTIONSNOTSTORED();

// Sets BoardOptions to the defaults (every other byte zero) and writes them.
void DEFAULTOPTIONS();
