// The conference record and the layout of the conference table.
//
// Table "KORVELAN" (KORVELAN.dbf, 148-byte records: flag byte + fields),
// all fields type C, in this order:
//   Conf_Nr   4  number, right-justified with blanks ("   7"); index key
//   Conf_Nm  29  name
//   Sysop    29  SysOp or host
//   Path     64  bulletin directory, no trailing "/" (the screen takes 50)
//   ANSI_Nm   8  bulletin file name with colour codes, no extension
//   ASCII_Nm  8  plain ASCII bulletin file name, no extension
//   Seqnc     4  next news sequence number, right-justified ("   1" new)
//   Format    1  layout: "1" Simple, "2" Printer paper, "3" Header
// Index "KORVELAN" (KORVELAN.ndx): key length 4, character keys, not unique,
// expression text "Conf_Nbr"; the keys are the Conf_Nr texts.
#pragma once

#include "db/tfile.h"

// One conference in memory: each field a NUL-terminated text in a slot of
// its width + 1 bytes. Also the record structure handed to TFDREAD/TFDWRITE
// and, with trailing blanks removed, the form image of the conference screen.
struct ConfRec {
  char Conf_Nr[5];
  char Conf_Nm[30];
  char Sysop[30];
  char Path[65];
  char ANSI_Nm[9];
  char ASCII_Nm[9];
  char Seqnc[5];
  char Format[2];
};
static_assert(sizeof(ConfRec) == 155);

constexpr const char* CONF_TABLE = "KORVELAN";   // table and index base name
constexpr const char* CONF_KEYEXPR = "Conf_Nbr";
constexpr int CONF_KEYLEN = 4;
constexpr int CONF_NFIELDS = 8;
constexpr int CONF_RECLEN = 148;                 // on disk, with the flag byte

// The field definitions the table is created from.
extern const TvarT ConfFields[CONF_NFIELDS];
