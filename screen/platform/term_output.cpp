/*
 * Produces the bytes that turn the screen a terminal shows into the next one. renderFrame() walks
 * the cells in row order and passes each changed one to a Writer, which moves the cursor, sets the
 * attribute and appends the glyph, choosing shorter sequences where it can. TermState carries the
 * terminal's position, attribute, line-drawing mode and cursor look from frame to frame, with -1
 * for a position or attribute that is not known. The returned bytes must therefore reach the
 * terminal complete and in order, or later frames start from a wrong state.
 */
#include "screen/platform/term_output.h"

#include "text/cp437.h"

namespace scr {
namespace {

// PC colours hold blue in bit 0 and red in bit 2, ANSI the reverse: PC 1 (blue) is ANSI 4, and PC
// 3 (cyan) is 6.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNum(std::string& out, int n) { out += std::to_string(n); }

std::string cup(int row, int col) {
  std::string s = "\x1b[";
  // Terminal coordinates count from 1 and default to 1 when left out, so (0, 0) needs no numbers,
  // (4, 0) is Esc [ 5 H and (4, 9) is Esc [ 5 ; 10 H.
  if (row == 0 && col == 0) return s + "H";
  appendNum(s, row + 1);
  if (col > 0) {
    s += ';';
    appendNum(s, col + 1);
  }
  return s + "H";
}

std::string rel(int n, char dir) {
  std::string s = "\x1b[";
  if (n != 1) appendNum(s, n);
  return s + dir;
}

// Attribute parts: colour style compares colours, mono style the looks.
struct Looks {
  int fg, bg;
  bool bold, reverse, blink;
};

Looks looksOf(uint8_t attr, const OutputStyle& style) {
  Looks l{attr & 0x0F, (attr >> 4) & 0x07, false, false, (attr & 0x80) != 0 && style.blink};
  if (style.colour) {
    // Without the bright colour codes, foregrounds 8-15 are sent as bold plus the base colour.
    l.bold = !style.brightColours && (l.fg & 0x08);
  } else {
    l.reverse = l.bg != 0;
    l.bold = (l.fg & 0x08) != 0;
  }
  return l;
}

void addParam(std::string& p, int n) {
  if (!p.empty()) p += ';';
  appendNum(p, n);
}

int fgParam(int fg, const OutputStyle& style) {
  // Light red, 12, has base colour 4, which is ANSI 1: 91 with bright colours, otherwise 31 beside
  // the bold that looksOf() set.
  if (fg & 0x08) return (style.brightColours ? 90 : 30) + kAnsi[fg & 7];
  return 30 + kAnsi[fg];
}

// Parameters that take the terminal from `from` (or from anything, when
// null) to `to`.
std::string sgrParams(const Looks* from, const Looks& to, const OutputStyle& style) {
  std::string p;
  if (!from) {
    // The 0 resets everything, so below it only what is switched on has to be named.
    p.push_back('0');
    if (style.colour) {
      if (to.bold) addParam(p, 1);
      addParam(p, fgParam(to.fg, style));
      addParam(p, 40 + kAnsi[to.bg]);
    } else {
      if (to.bold) addParam(p, 1);
      if (to.reverse) addParam(p, 7);
    }
    if (to.blink) addParam(p, 5);
    return p;
  }
  // With a known start, single attributes are switched off by their own codes: 22 bold, 27
  // reverse, 25 blink.
  if (from->bold != to.bold) addParam(p, to.bold ? 1 : 22);
  if (style.colour) {
    if (from->fg != to.fg) addParam(p, fgParam(to.fg, style));
    if (from->bg != to.bg) addParam(p, 40 + kAnsi[to.bg]);
  } else if (from->reverse != to.reverse) {
    addParam(p, to.reverse ? 7 : 27);
  }
  if (from->blink != to.blink) addParam(p, to.blink ? 5 : 25);
  return p;
}

bool sameLooks(const Looks& a, const Looks& b, const OutputStyle& style) {
  if (a.bold != b.bold || a.blink != b.blink) return false;
  if (style.colour) return a.fg == b.fg && a.bg == b.bg;
  // Colours do not count in mono style: 0x07 and 0x02 look the same, so no sequence is needed
  // between them.
  return a.reverse == b.reverse;
}

class Writer {
 public:
  Writer(const CellScreen& next, TermState& st, const OutputStyle& style)
      : next_(next), st_(st), style_(style) {}

  std::string out;

  // One move at most: a single sequence, CR, LF, CR LF, or writing the
  // cells in between again when that is shorter.
  void moveTo(int row, int col) {
    if (st_.row == row && st_.col == col) return;
    // Absolute positioning works from an unknown place, so it is the fallback; a candidate
    // replaces it only when strictly shorter.
    std::string best = cup(row, col);
    int lineDrawing = st_.lineDrawing;  // what the chosen bytes leave
    auto consider = [&](std::string s, int drawing) {
      if (s.size() >= best.size()) return;
      best = std::move(s);
      lineDrawing = drawing;
    };
    const int now = st_.lineDrawing;
    if (st_.row == row) {
      // A carriage return needs only the row to be known, so it also serves after the last column,
      // where put() leaves the column at -1.
      if (col == 0) consider("\r", now);
      if (st_.col >= 0) {
        if (col > st_.col) {
          int drawing = now;
          std::string s = forward(row, st_.col, col, drawing);
          consider(std::move(s), drawing);
        } else {
          consider(rel(st_.col - col, 'D'), now);
        }
      }
    } else if (st_.row >= 0) {
      if (row == st_.row + 1 && col == 0) consider("\r\n", now);
      if (st_.col == col) {
        consider(rel(std::abs(row - st_.row), row > st_.row ? 'B' : 'A'), now);
        // This counts on a bare line feed keeping the column, so the terminal must not add a
        // carriage return to it.
        if (row == st_.row + 1) consider("\n", now);
      }
    }
    out += best;
    st_.lineDrawing = lineDrawing;
    st_.row = row;
    st_.col = col;
  }

  void setAttr(uint8_t attr) {
    const Looks to = looksOf(attr, style_);
    if (st_.attr >= 0) {
      const Looks from = looksOf(static_cast<uint8_t>(st_.attr), style_);
      // Equal looks must stop here: an empty parameter list would send Esc [ m, which resets
      // everything.
      if (sameLooks(from, to, style_)) {
        st_.attr = attr;
        return;
      }
      // Only what changed, unless a reset and the whole set is shorter.
      std::string p = sgrParams(&from, to, style_);
      std::string full = sgrParams(nullptr, to, style_);
      // In mono style, going from bold, reverse and blink to plain takes 22;27;25 as a change but
      // just 0 as a reset.
      if (full.size() < p.size()) p = std::move(full);
      out += "\x1b[" + p + "m";
    } else {
      out += "\x1b[" + sgrParams(nullptr, to, style_) + "m";
    }
    st_.attr = attr;
  }

  void put(int row, int col) {
    const Cell& c = next_.at(row, col);
    // The move runs while the old attribute is in force, so forward() can rewrite skipped cells
    // that already have that look.
    moveTo(row, col);
    setAttr(c.attr);
    appendGlyph(out, c.ch, st_.lineDrawing, style_);
    // Past the last column the terminal's column is not to be trusted
    // (pending wrap on an 80-column terminal).
    st_.col = col + 1 < kScreenCols ? col + 1 : -1;
  }

 private:
  // From column `from` to `to` on a row: CUF, or writing the cells between
  // again when they already look right and that is shorter. `lineDrawing`
  // becomes what the bytes returned leave.
  std::string forward(int row, int from, int to, int& lineDrawing) {
    if (to == from) return {};
    std::string move = rel(to - from, 'C');
    if (st_.attr < 0) return move;
    const Looks cur = looksOf(static_cast<uint8_t>(st_.attr), style_);
    std::string again;
    int drawing = lineDrawing;
    for (int c = from; c < to; ++c) {
      // The cells to the left on this row are unchanged or already written, so the next screen
      // tells what the terminal shows there.
      const Cell& cell = next_.at(row, c);
      if (!sameLooks(looksOf(cell.attr, style_), cur, style_)) return move;
      appendGlyph(again, cell.ch, drawing, style_);
      // Two columns on, CUF takes four bytes (Esc [ 2 C), while two ASCII cells take two;
      // rewriting is given up once it is no shorter.
      if (again.size() >= move.size()) return move;
    }
    // Handed back only when the rewritten cells are returned, since CUF leaves the line-drawing
    // mode alone.
    lineDrawing = drawing;
    return again;
  }

  const CellScreen& next_;
  TermState& st_;
  const OutputStyle& style_;
};

}  // namespace

int ansiColour(int pc) { return kAnsi[pc & 7]; }

void appendGlyph(std::string& out, uint8_t ch, int& lineDrawing, const OutputStyle& style) {
  switch (style.charset) {
    case Charset::Utf8:
      cp437::appendUtf8(out, ch);
      return;
    case Charset::Cp437:
      // The glyphs of control bytes would act on the terminal.
      out += ch < 0x20 || ch == 0x7F ? asciiStandIn(ch) : static_cast<char>(ch);
      return;
    case Charset::Ascii:
      break;
  }
  const char letter = acsLetterOf(ch);
  const char shown = letter != 0 && !style.acsOn.empty() ? style.acs[static_cast<uint8_t>(letter)] : 0;
  if (shown != 0) {
    // A run of line characters shares one switch. A mode that is neither 0 nor 1 makes whichever
    // switch comes next be sent.
    if (lineDrawing != 1) out += style.acsOn;
    lineDrawing = 1;
    out += shown;
    return;
  }
  if (lineDrawing != 0) out += style.acsOff;
  lineDrawing = 0;
  out += asciiStandIn(ch);
}

std::string sgrFor(uint8_t attr, const OutputStyle& style) {
  return "\x1b[" + sgrParams(nullptr, looksOf(attr, style), style) + "m";
}

std::string renderFrame(const CellScreen* prev, const CellScreen& next, TermState& state,
                        const OutputStyle& style) {
  // With a different number of rows the cells cannot be compared, so the whole screen is painted
  // again.
  if (prev && prev->rows() != next.rows()) prev = nullptr;
  Writer w(next, state, style);
  if (!next.cursorVisible() && state.cursorVisible != 0) {
    w.out += style.hideCursor;
    state.cursorVisible = 0;
  }
  if (!prev) {
    // Clear in the default colours, then every cell.
    w.out += "\x1b[0m\x1b[H\x1b[2J";
    state.row = 0;
    state.col = 0;
    // The reset leaves the terminal's default colours, which no attribute byte describes, so the
    // first cell must send its full set.
    state.attr = -1;
  }
  for (int r = 0; r < next.rows(); ++r)
    for (int c = 0; c < kScreenCols; ++c)
      if (!prev || !(prev->at(r, c) == next.at(r, c))) w.put(r, c);

  if (next.cursorVisible()) {
    int row = next.cursorRow(), col = next.cursorCol();
    if (row < 0) row = 0;
    if (row >= next.rows()) row = next.rows() - 1;
    if (col < 0) col = 0;
    if (col >= kScreenCols) col = kScreenCols - 1;
    // Placed after the last cell, because painting leaves the cursor wherever it wrote last.
    w.moveTo(row, col);
    const int shape = static_cast<int>(next.cursorShape());
    if (style.cursorShapes && state.cursorShape != shape) {
      // Insert gets a steady block, the other shapes a steady underline.
      w.out += next.cursorShape() == CursorShape::Insert ? "\x1b[2 q" : "\x1b[4 q";
      state.cursorShape = shape;
    }
    if (state.cursorVisible != 1) {
      w.out += style.showCursor;
      state.cursorVisible = 1;
    }
  }
  // The string is a member of w, not a local, so without the move it would be copied.
  return std::move(w.out);
}

}  // namespace scr
