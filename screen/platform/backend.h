// What the screen layer needs from a display: its size, showing a frame,
// reading a key, the bell. The terminal backend and the headless one used
// by tests implement it.
#pragma once
#include <cstdint>
#include <optional>

#include "screen/platform/mouse.h"

namespace scr {

class CellScreen;

class Backend {
 public:
  virtual ~Backend() = default;

  // Rows of the display (>= 25); the screen keeps 80 columns.
  virtual int rows() const = 0;
  // True when the display cannot show eight colours, or colour is unwanted.
  virtual bool wantsMono() const { return false; }

  // Makes the display show this frame, cells and cursor.
  virtual void present(const CellScreen& screen) = 0;
  // The next key as a BIOS code; waits at most timeoutMs (< 0: no limit).
  // Empty when the time ran out.
  virtual std::optional<uint16_t> readKey(int timeoutMs) = 0;
  // A key already available without waiting, if any.
  virtual std::optional<uint16_t> pollKey() { return readKey(0); }
  virtual void beep() = 0;
  // Where the last mouse key readKey handed out was reported.
  virtual MouseAt lastMouse() const { return {}; }

  // Called once by screen end after the last frame: give the display back.
  virtual void finish() {}
};

}  // namespace scr
