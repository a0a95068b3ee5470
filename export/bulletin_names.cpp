/*
 * Builds the paths of a conference's colour-code and plain bulletins from a directory and
 * blank-padded names.
 */
#include "export/bulletin_names.h"

namespace {

// Also cuts NULs and control characters. The cast keeps bytes from 0x80 up from counting as
// negative and being cut.
std::string_view trimRight(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// A blank file name names no file: the empty name, which nothing opens and
// whose removal finds nothing to remove.
std::string joinPath(std::string_view path, std::string_view name) {
  name = trimRight(name);
  if (name.empty()) return {};
  path = trimRight(path);
  std::string full(path);
  if (!full.empty() && full.back() != '/') full += '/';
  full += name;
  return full;
}

}  // namespace

// Only the last extension is replaced: "NEWS.TXT" and "NEWS" both give "NEWS.BBS".
std::string BBSEXTENSION(std::string_view name) {
  size_t dot = name.rfind('.');
  std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
  out += ".BBS";
  return out;
}

BulletinNames BULLETINNAMES(std::string_view path, std::string_view ansiName,
                            std::string_view asciiName, char codes) {
  BulletinNames names;
  names.colour = joinPath(path, ansiName);
  // A blank name must skip BBSEXTENSION, which would turn it into a file called ".BBS".
  if (codes == 'W' && !trimRight(asciiName).empty())
    names.plain = joinPath(path, BBSEXTENSION(trimRight(asciiName)));
  else
    names.plain = joinPath(path, asciiName);
  return names;
}
