// Keyboard input of the screen layer. Keys pushed back come before the
// terminal's, first pushed first read (like stuffing the BIOS buffer). The
// screen is flushed to the backend before every read that may block.
// F1 (the help key) runs the installed help hook and is consumed, so the
// waiting operation goes on as if nothing was pressed; raw reads skip that.
#pragma once
#include <cstdint>
#include <functional>

#include "screen/platform/mouse.h"

namespace scr {

inline constexpr int kPushBackSize = 16;
inline constexpr double kTicksPerSecond = 18.2;

// Blocks until a key arrives.
uint16_t getKey();
// The same, but the help key is returned like any other key.
uint16_t getRawKey();
// Waits at most `ticks` clock ticks; false when none came.
bool waitKey(int ticks, uint16_t* key);
// True when a key is waiting (pushed back, or already typed); never blocks.
bool keyReady();
// The screen cell of the last mouse key read (key::Click, WheelUp,
// WheelDown).
MouseAt mouseAt();

// Pushes a key back; false when the push-back buffer is full.
bool pushKey(uint16_t key);
void clearPushedKeys();

// The help hook: installed by the program once help is available. While it
// runs, the help key is an ordinary key (pressing it again does nothing
// special). An empty function removes it.
void setHelpHook(std::function<void()> hook);
bool helpInstalled();
void setHelpKey(uint16_t key);  // default F1

// The current help category: menus and forms set it as the highlight or
// the cursor arrives; the help hook reads it. 0 means none.
void setHelpCategory(uint16_t category);
uint16_t helpCategory();

// Drops pushed keys, the help hook and category (screen start and end).
void resetInput();

// Milliseconds in `ticks` clock ticks (18.2 a second).
int ticksToMs(int ticks);

}  // namespace scr
