// The conference configuration screen (File menu, Conference): add, change,
// browse and delete the conferences of the conference table.
#pragma once

// Runs the screen until Esc. Opens or creates the table and index and
// closes both before it returns; database failures are fatal.
void CONFCONFIG();
