// The conference picker: choose one conference of the conference table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/conf_rec.h"

// One entry of the picker's list.
struct ConfEntry {
  std::string text;  // "Conf " + Conf_Nr (trailing blanks off) + " - " + Conf_Nm, trimmed
  int position = 0;  // place in the list, 0 for the first
  int16_t number = 0;
};

// The display text of a conference.
std::string CONFENTRYTEXT(const ConfRec& rec);

// Every live conference in index order. Empty when the table or index does
// not open or holds no conference; nothing is left open.
std::vector<ConfEntry> CONFENTRIES();

// Shows the list and returns the chosen conference number; -1 on Esc or
// when there is no conference ("No conferences defined" in the error box).
int16_t PICKCONF();
