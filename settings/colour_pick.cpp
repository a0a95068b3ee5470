/*
 * Maps a layout and slot to a byte inside BoardOptions and lets the operator change it through the
 * colour chooser. PICKCOLOR leaves the range check to COLOURSLOT and then writes through the
 * pointer it returned, so the record changes in place.
 */
#include "settings/colour_pick.h"

#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/widgets/colour_chooser.h"
#include "screen/widgets/errorbox.h"
#include "settings/options.h"

uint8_t* COLOURSLOT(ColourLayout layout, int slot) {
  switch (layout) {
    case ColourLayout::Simple:
      return slot >= 0 && slot <= CLR_SEPARATOR ? &BoardOptions.Simple_Clr[slot] : nullptr;
    case ColourLayout::Paper:
      return slot >= 0 && slot <= CLR_PAPER_EDGES ? &BoardOptions.Paper_Clr[slot] : nullptr;
    case ColourLayout::Header:
      return slot >= 0 && slot <= CLR_SEPARATOR ? &BoardOptions.Header_Clr[slot] : nullptr;
  }
  // Only a value outside the enumerators gets here.
  return nullptr;
}

bool PICKCOLOR(ColourLayout layout, int slot) {
  uint8_t* target = COLOURSLOT(layout, slot);
  if (!target) return false;
  scr::ColourChooserLayout chooser;
  chooser.rect = {4, 4, 22, 71};
  chooser.box = 2;
  chooser.border = 0x07;
  chooser.window = 0x07;
  chooser.start = *target;
  chooser.blinkSelectable = true;
  uint8_t chosen = *target;
  if (scr::chooseColour(chooser, &chosen) != scr::kOk) return false;
  // An unchanged colour returns before the options file is written.
  if (chosen == *target) return false;
  *target = chosen;
  // The colour holds for this run either way; the box says it is not kept.
  if (!WRITEOPTIONS()) scr::checked(scr::showError(OPTIONSNOTSTORED()));
  return true;
}
