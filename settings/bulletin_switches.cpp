/*
 * Each query hands its own file name to SWITCHON.
 */
#include "settings/bulletin_switches.h"

#include "settings/switch_file.h"

bool UTF8COPYON() { return SWITCHON(Utf8CopyFileName); }

bool SAUCEON() { return SWITCHON(SauceFileName); }
