#include "export/layouts/bulletin_names.h"

#include "text/slot_text.h"

namespace {

// A blank file name names no file: the empty name, which nothing opens and
// whose removal finds nothing to remove.
std::string joinPath(std::string_view path, std::string_view name) {
  name = TRIMBLANKS(name);
  if (name.empty()) return {};
  path = TRIMBLANKS(path);
  std::string full(path);
  if (!full.empty() && full.back() != '/') full += '/';
  full += name;
  return full;
}

}  // namespace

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
  if (codes == 'W' && !TRIMBLANKS(asciiName).empty())
    names.plain = joinPath(path, BBSEXTENSION(TRIMBLANKS(asciiName)));
  else
    names.plain = joinPath(path, asciiName);
  return names;
}
