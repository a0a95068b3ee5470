/*
 * Holds the screen as one flat vector, row after row, with the cursor state beside it. Writes at a
 * position pass through inside() before the unchecked at(), and attributes go through mapAttr on
 * the way in, except in putRaw.
 */
#include "screen/platform/cell_screen.h"

#include "screen/platform/mono.h"

namespace scr {

CellScreen::CellScreen(int rows) { reset(rows); }

void CellScreen::reset(int rows) {
  rows_ = rows < 1 ? 1 : rows;
  cells_.assign(static_cast<std::size_t>(rows_) * kScreenCols, Cell{});
  cursorRow_ = cursorCol_ = 0;
  cursorVisible_ = true;
  cursorShape_ = CursorShape::Overwrite;
}

void CellScreen::resize(int rows) {
  rows_ = rows < 1 ? 1 : rows;
  // The width is fixed, so cells are added or cut only at the end and no kept row moves.
  cells_.resize(static_cast<std::size_t>(rows_) * kScreenCols, Cell{});
  if (cursorRow_ >= rows_) cursorRow_ = rows_ - 1;
}

void CellScreen::setMono(bool on) {
  mono_ = on;
  // Switching off does not bring the old attributes back; cells stay mapped until redrawn.
  if (on)
    for (Cell& c : cells_) c.attr = monoMap(c.attr);
}

uint8_t CellScreen::mapAttr(uint8_t attr) const { return mono_ ? monoMap(attr) : attr; }

void CellScreen::put(int row, int col, uint8_t ch, uint8_t attr) {
  if (inside(row, col)) at(row, col) = Cell{ch, mapAttr(attr)};
}

void CellScreen::putText(int row, int col, std::string_view text, uint8_t attr) {
  // Text past column 79 is dropped, not wrapped into the next row.
  for (char c : text) put(row, col++, static_cast<uint8_t>(c), attr);
}

void CellScreen::setAttr(int row, int col, uint8_t attr) {
  if (inside(row, col)) at(row, col).attr = mapAttr(attr);
}

void CellScreen::putRaw(int row, int col, Cell cell) {
  if (inside(row, col)) at(row, col) = cell;
}

void CellScreen::fill(uint8_t ch, uint8_t attr) {
  const Cell c{ch, mapAttr(attr)};
  for (Cell& cell : cells_) cell = c;
}

std::string CellScreen::rowText(int row) const {
  std::string s;
  if (row < 0 || row >= rows_) return s;
  s.reserve(kScreenCols);
  for (int c = 0; c < kScreenCols; ++c) s += static_cast<char>(at(row, c).ch);
  return s;
}

}  // namespace scr
