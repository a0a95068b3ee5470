// Table-file layout shared by the table modules. Internal to db/.
//
// Header, 32 bytes, little-endian numbers:
//    0  1  version: 0x03, or 0x83 with a memo field
//    1  3  date of last update: year from 1900, month, day
//    4  4  record count
//    8  2  header length: 32 + 32 * fields + 1
//   10  2  record length: 1 + sum of the field widths
//   12  2  extension mark: 256 in files this layer creates, 255 = plain
//   14  2  zero
//   16  2  'T' 'F' in files this layer creates
//   18  4  head of the free-record list, 0 = empty
//   22  4  extension record count: the record count as this layer last wrote it
//   26  6  zero
// Field descriptors, 32 bytes each from offset 32: name (11, NUL-padded),
// type (1), zero (4), width (1), decimals (1), zero (14); then 0x0D.
// Records from the header length on: a flag byte (' ' live, '*' deleted),
// then the fields, each exactly its width. A deleted record on the free list
// holds the number of the next free record in its bytes 1-4 (0 ends it).
#pragma once

#include <cstdint>

#include "db/tfslot.h"

constexpr int TF_HEADER = 32;
constexpr int TF_DESC = 32;
constexpr unsigned char TF_DESC_END = 0x0D;
constexpr int TF_MAXFIELDS = 128;
constexpr int TF_FREELINK = 5;  // flag byte and the next free record number

// Size of a field's member in the caller's record structure, 0 for a type
// the structure has no member for.
int TFMEMBERSIZE(const TfField& f);

// Record buffer <-> record structure.
void TFREC2STRUCT(TfTableState& s, void* rec);
void TFSTRUCT2REC(TfTableState& s, const void* rec);

// Byte offset of record n, or -1 when 32-bit offsets cannot reach it.
int32_t TFRECOFFSET(const TfTableState& s, int32_t recno);
