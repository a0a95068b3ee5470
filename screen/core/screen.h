// Start and end of the screen layer, and whole-screen operations. The layer
// is one per run; tests may start and end it repeatedly, each time with a
// fresh backend.
#pragma once
#include <cstdint>

#include "screen/platform/backend.h"
#include "screen/platform/cell_screen.h"

namespace scr {

struct StartOptions {
  bool mono = false;  // switch m; the backend may ask for it as well
};

// Starts the layer on a backend the caller keeps alive until end(): the
// virtual screen gets the backend's rows, is cleared to attribute 7 with the
// cursor top-left, windows and pushed keys are dropped; nothing is shown
// until the first flush. 5 when the backend has too few rows.
int start(Backend& backend, StartOptions options = {});
// Clears to attribute 7, cursor top-left and visible, shows that, and gives
// the display back (backend finish). Safe to call when not started.
void end();
bool started();

CellScreen& screen();
Backend& backend();
int screenRows();

bool mono();
void setMono(bool on);

void clearScreen(uint8_t attr);
void hideCursor();
void showCursor();
void setCursorShape(CursorShape shape);
// Absolute cursor position.
void setCursor(int row, int col);
void beep();
// Sends the virtual screen to the backend now.
void flush();

}  // namespace scr
