/*
 * Binds both switch calls to one file name, so they agree.
 */
#include "settings/web_option.h"

#include "settings/switch_file.h"

bool WEBEXPORTON() { return SWITCHON(WebOptionFileName); }

bool WRITEWEBOPTION(bool on) { return WRITESWITCH(WebOptionFileName, on); }
