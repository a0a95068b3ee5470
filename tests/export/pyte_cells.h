// The cells pyte shows for a bulletin file, as rows of the decoder's cells,
// so that the two can be compared cell for cell.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "export/layouts/bulletin_decode.h"
#include "tests/support/tmux_session.h"

namespace kvexport {

// Rows of an 80 x rows pyte screen, the file read as CP437 (or as
// `encoding`); empty when pyte could not be run.
inline std::vector<BulletinRow> pyteCells(const std::string& file, int rows,
                                          const std::string& encoding = "cp437") {
  const std::string out = file + ".cells";
  const std::string command = "/usr/bin/python3 " + std::string(KV_SOURCE_DIR) +
                              "/tests/export/pyte_cells.py " + kvtest::shellQuote(file) + " " +
                              std::to_string(rows) + " " + encoding + " > " + kvtest::shellQuote(out);
  std::vector<BulletinRow> cells;
  if (std::system(command.c_str()) != 0) return cells;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() != 4 * kBulletinCols) return {};
    BulletinRow row;
    for (size_t c = 0; c < row.size(); ++c) {
      row[c].glyph = static_cast<uint8_t>(std::stoi(line.substr(4 * c, 2), nullptr, 16));
      row[c].attr = static_cast<uint8_t>(std::stoi(line.substr(4 * c + 2, 2), nullptr, 16));
    }
    cells.push_back(row);
  }
  std::remove(out.c_str());
  return cells;
}

// Whether pyte can be run at all (Debian's python3 with python3-pyte).
inline bool pyteAvailable() {
  return std::system("/usr/bin/python3 -c 'import pyte' > /dev/null 2>&1") == 0;
}

// The decoder's row, or a blank one past its last row (as the terminal
// shows it).
inline BulletinRow rowOf(const BulletinPicture& pic, size_t r) {
  return r < pic.rows.size() ? pic.rows[r] : BulletinRow{};
}

// Text of a row for failure messages: glyphs, then the attributes in hex.
inline std::string describe(const BulletinRow& row) {
  std::string glyphs, attrs;
  char hex[4];
  for (const BulletinCell& c : row) {
    glyphs += c.glyph >= 32 && c.glyph < 127 ? static_cast<char>(c.glyph) : '?';
    std::snprintf(hex, sizeof hex, "%02x", c.attr);
    attrs += hex;
  }
  return glyphs + "\n" + attrs;
}

}  // namespace kvexport
