// Choosing one colour of a bulletin layout: the colour chooser over the
// menus, the choice stored in BoardOptions and the options file written at
// once. Slots are those of settings/options.h (CLR_*).
#pragma once
#include <cstdint>

enum class ColourLayout { Simple, Paper, Header };

// The slot a colour item changes, or nullptr for a slot without an item
// (Simple/Header 6-9, Paper 7-9) or outside 0-9.
uint8_t* COLOURSLOT(ColourLayout layout, int slot);

// Runs the chooser on the slot (rows 4-22, cols 4-71, box type 2, colour
// 7, blink selectable). Enter on another attribute stores it and writes the
// options file; Esc, the same attribute, a window that cannot open or a
// slot without an item change nothing. True when the slot was changed.
bool PICKCOLOR(ColourLayout layout, int slot);
