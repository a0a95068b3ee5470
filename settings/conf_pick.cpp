// The picker's screen: the entry list in a pick list window.
#include "settings/conf_pick.h"

#include <algorithm>

#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/widgets/errorbox.h"
#include "screen/widgets/picklist.h"
#include "settings/conf_table.h"

namespace {

constexpr int kTop = 4, kLeft = 7, kRight = 60;
constexpr int kLastRow = 21;  // longer lists scroll inside
// The widest text an entry can have: "Conf ", the 4-character number,
// " - " and the 29-character name. Every text is shown in that width, so
// the pick list lays out one conference per row however short the names.
constexpr size_t kEntryWidth = 5 + 4 + 3 + 29;

}  // namespace

int16_t PICKCONF() {
  std::vector<ConfEntry> list = CONFENTRIES();
  if (list.empty()) {
    scr::checked(scr::showError("No conferences defined"));
    return -1;
  }
  std::vector<std::string> texts;
  texts.reserve(list.size());
  for (const auto& e : list) {
    texts.push_back(e.text);
    if (texts.back().size() < kEntryWidth) texts.back().resize(kEntryWidth, ' ');
  }

  scr::PickListLayout layout;
  const long bottom = std::min<long>(static_cast<long>(list.size()) + 5, kLastRow);
  layout.rect = {kTop, kLeft, static_cast<int>(bottom), kRight};
  layout.start = 0;
  int chosen = -1;
  int rc = scr::runPickList(layout, texts, &chosen);
  if (rc == scr::kEscape) return -1;
  scr::checked(rc);
  if (chosen < 0 || chosen >= static_cast<int>(list.size())) return -1;
  return list[static_cast<size_t>(chosen)].number;
}
