// The names of a conference's two bulletin files.
//
// Each name is the conference's path with trailing blanks removed, one "/"
// (none added when the path already ends with one), and a file name with
// its trailing blanks removed. A blank path means the current directory; a
// blank file name gives an empty name (no file: the one-file dialects leave
// the unused ANSI name blank).
//   Codes "A"      colour file  <- ANSI name, plain file <- ASCII name
//   P W R S        only the ASCII-named file is written, and it carries the
//                  codes; for "W" its extension becomes ".BBS"
//                  (NEWS and NEWS.TXT both become NEWS.BBS)
// The ANSI-named file is named in every case, because every export deletes it.
#pragma once

#include <string>
#include <string_view>

struct BulletinNames {
  std::string colour;  // ColourName: from the ANSI name
  std::string plain;   // PlainName: from the ASCII name
};

BulletinNames BULLETINNAMES(std::string_view path, std::string_view ansiName,
                            std::string_view asciiName, char codes);

// `name` with its extension (from the last "." on) replaced by ".BBS".
std::string BBSEXTENSION(std::string_view name);
