// The open slots against their files, at the edges of a session. Internal
// to db/.
#pragma once

#include <cstdint>

// Writes what every open slot still holds (index nodes and headers, table
// headers, memo next-free numbers), as closing would. 0, or -1 with TfErr.
int16_t tfStoreSlots();
// Remembers every open slot's file as it is now.
void tfNoteSlotsSeen();
// Reads the header state again of every open slot whose file another
// program has changed, where the slot holds nothing unstored.
void tfReloadChangedSlots();
// After a rollback: every open slot forgets what it had not stored and reads
// its header state from the file again.
void tfReloadAllSlots();
