#include "screen/core/screen.h"

#include <stdexcept>

#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/input.h"
#include "screen/core/status.h"
#include "screen/core/window.h"

namespace scr {
namespace {

struct Layer {
  Backend* backend = nullptr;
  CellScreen screen;
};

Layer& layer() {
  static Layer l;
  return l;
}

}  // namespace

int start(Backend& b, StartOptions options) {
  Layer& l = layer();
  if (b.rows() < kLeastRows) return kBadCoords;
  // A run that never ended (a test that failed half-way) may have lost its
  // backend already: forget it without touching it.
  l.backend = nullptr;
  l.backend = &b;
  l.screen.reset(b.rows());
  l.screen.setMono(options.mono || b.wantsMono());
  resetWindows();
  resetInput();
  resetStatus();
  installOutOfMemoryExit();
  // Not shown yet: the terminal's first frame is the program's first
  // screen, not a blank one painted before it.
  l.screen.fill(' ', 0x07);
  return kOk;
}

void end() {
  Layer& l = layer();
  if (!l.backend) return;
  resetWindows();
  resetInput();
  resetStatus();
  l.screen.setMono(false);
  l.screen.fill(' ', 0x07);
  l.screen.setCursor(0, 0);
  l.screen.setCursorVisible(true);
  l.screen.setCursorShape(CursorShape::Overwrite);
  Backend* b = l.backend;
  l.backend = nullptr;
  b->present(l.screen);
  b->finish();
}

bool started() { return layer().backend != nullptr; }

CellScreen& screen() { return layer().screen; }

Backend& backend() {
  if (!layer().backend) throw std::logic_error("screen layer not started");
  return *layer().backend;
}

int screenRows() { return layer().screen.rows(); }

bool mono() { return layer().screen.mono(); }
void setMono(bool on) { layer().screen.setMono(on); }

void clearScreen(uint8_t attr) {
  CellScreen& s = layer().screen;
  s.fill(' ', attr);
  s.setCursor(0, 0);
}

void hideCursor() { layer().screen.setCursorVisible(false); }
void showCursor() { layer().screen.setCursorVisible(true); }
void setCursorShape(CursorShape shape) { layer().screen.setCursorShape(shape); }
void setCursor(int row, int col) { layer().screen.setCursor(row, col); }

void beep() {
  if (layer().backend) layer().backend->beep();
}

void flush() {
  if (layer().backend) layer().backend->present(layer().screen);
}

}  // namespace scr
