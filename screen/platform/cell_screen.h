// The virtual screen: 80 columns of cells, each a code page 437 character
// byte and a PC text attribute byte (foreground bits 0-3, background bits
// 4-6, blink bit 7), plus the text cursor. Windows, menus and forms draw
// here only; a backend turns it into output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scr {

inline constexpr int kScreenCols = 80;
inline constexpr int kMinRows = 25;
// The fewest rows the program works in (the size of most terminal windows):
// every window of it fits in 24 rows.
inline constexpr int kLeastRows = 24;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Overwrite shows the usual underline cursor, insert a block.
enum class CursorShape : uint8_t { Overwrite, Insert };

class CellScreen {
 public:
  explicit CellScreen(int rows = kMinRows);

  int rows() const { return rows_; }
  int cols() const { return kScreenCols; }
  bool inside(int row, int col) const {
    return row >= 0 && row < rows_ && col >= 0 && col < kScreenCols;
  }

  // Unchecked cell access; callers keep row/col inside().
  Cell& at(int row, int col) { return cells_[row * kScreenCols + col]; }
  const Cell& at(int row, int col) const { return cells_[row * kScreenCols + col]; }
  const std::vector<Cell>& cells() const { return cells_; }

  // Writers clip at the screen edges. With monochrome mapping on, every
  // attribute is mapped (screen/platform/mono.h) before it is stored.
  void put(int row, int col, uint8_t ch, uint8_t attr);
  void putText(int row, int col, std::string_view text, uint8_t attr);
  void setAttr(int row, int col, uint8_t attr);
  // Stores attr exactly as given (shadows, saved-cell restores).
  void putRaw(int row, int col, Cell cell);
  void fill(uint8_t ch, uint8_t attr);

  // The characters of one row as a string of CP437 bytes (for tests/logs).
  std::string rowText(int row) const;
  // Back to rows x 80 blanks in attribute 7, cursor home, visible, overwrite.
  void reset(int rows);
  // Taller or shorter: the rows both sizes have keep their cells, new ones
  // are blanks in attribute 7; the cursor stays inside.
  void resize(int rows);

  bool mono() const { return mono_; }
  // Switching mapping on maps the cells already drawn as well (mapping a
  // mapped attribute changes nothing).
  void setMono(bool on);
  uint8_t mapAttr(uint8_t attr) const;

  // Text cursor, absolute screen position.
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }
  void setCursor(int row, int col) { cursorRow_ = row; cursorCol_ = col; }
  void setCursorVisible(bool on) { cursorVisible_ = on; }
  void setCursorShape(CursorShape shape) { cursorShape_ = shape; }

 private:
  int rows_;
  std::vector<Cell> cells_;
  bool mono_ = false;
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::Overwrite;
};

}  // namespace scr
