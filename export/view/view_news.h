// The View action: a conference's colour-code bulletin on the whole screen,
// as a caller's terminal shows it (export/layouts/bulletin_decode.h), with the
// plain ASCII copy one Tab away when the board writes one (Codes "A").
//
//   screen rows 0 .. last-1   the bulletin, from its first row
//   last screen row           file name, rows shown, the keys (0x70)
//   Up Down PgUp PgDn Home End scroll, Tab colour file <-> plain copy,
//   Esc leaves
//
// The files are those the export writes (export/layouts/bulletin_names.h). A file
// that cannot be read is named in the error box; so is a board without a
// dialect, as for Export.
#pragma once

#include <cstdint>
#include <string>

#include "export/layouts/bulletin_decode.h"
#include "settings/conf_rec.h"

inline constexpr uint8_t kViewStatusAttr = 0x70;
inline constexpr const char* MSG_VIEW_NOT_FOUND = "No bulletin file ";

// The files View shows for a conference: the colour-code bulletin, and the
// plain copy ("" when the dialect writes none).
struct ViewFiles {
  std::string colour;
  std::string plain;
};
ViewFiles VIEWFILES(const ConfRec& conf, char codes);

// Reads and decodes a bulletin in pieces, so that no more of a huge file
// is held than the picture's rows. False when the file cannot be opened.
bool READBULLETIN(const std::string& path, char codes, BulletinPicture& pic);

// The whole action for conference `confNumber`.
void VIEWNEWS(int16_t confNumber);
