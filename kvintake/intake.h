// The steps of KVINTAKE: open or create the news table, import every *.nws
// file of the current directory, close.
#pragma once

// Runs the import. Returns the exit code: 0 when every file was imported,
// 2 when some were skipped (each named on standard error). A database
// failure ends the program through DIE with exit code 1.
int KVINTAKE();
