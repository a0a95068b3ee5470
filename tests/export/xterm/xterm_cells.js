// Prints the cells xterm.js (headless) shows for a UTF-8 bulletin.
//
// Usage: node xterm_cells.js MODULES FILE ROWS
//
// MODULES is the node_modules folder @xterm/headless was installed into.
// Output: one line per screen row, 80 cells of eight hex digits each: the
// Unicode character (six digits, 0 for an empty cell) and the PC text
// attribute (blink bit 7, reverse video shown with the colours swapped).
'use strict';
const fs = require('fs');
const path = require('path');
const { Terminal } = require(path.join(process.argv[2], '@xterm/headless'));

const ANSI_PC = [0, 4, 2, 6, 1, 5, 3, 7];
const rows = parseInt(process.argv[4], 10);
const term = new Terminal({ cols: 80, rows, scrollback: 0, allowProposedApi: true,
                            convertEol: false });
const bytes = fs.readFileSync(process.argv[3]);

function pc(index, isDefault, otherwise) {
  if (isDefault) return otherwise;
  return ANSI_PC[index & 7] | (index >= 8 ? 8 : 0);
}

term.write(bytes, () => {
  const buffer = term.buffer.active;
  const out = [];
  for (let y = 0; y < rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    let text = '';
    for (let x = 0; x < 80; x++) {
      const cell = line.getCell(x);
      const chars = cell.getChars();
      const code = chars ? chars.codePointAt(0) : 0;
      let fg = pc(cell.getFgColor(), cell.isFgDefault(), 7) | (cell.isBold() ? 8 : 0);
      let bg = pc(cell.getBgColor(), cell.isBgDefault(), 0) & 7;
      if (cell.isInverse()) [fg, bg] = [bg | (fg & 8), fg & 7];
      const attr = fg | (bg << 4) | (cell.isBlink() ? 0x80 : 0);
      text += code.toString(16).padStart(6, '0') + attr.toString(16).padStart(2, '0');
    }
    out.push(text);
  }
  process.stdout.write(out.join('\n') + '\n');
});
