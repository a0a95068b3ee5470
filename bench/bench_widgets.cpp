// Cost of one key handled by the widgets on the headless backend: a
// 36-field selection form, a full pick list, and menu navigation. Each
// figure includes the frame handed to the backend before every read.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "screen/widgets/form.h"
#include "screen/widgets/menu.h"
#include "screen/widgets/picklist.h"

namespace {

namespace key = scr::key;

// Each benchmark builds its widget once, then in every iteration queues a fixed script of keys
// ending in Esc and runs the widget until it returns. A run counts only if the widget returns 1
// and the backend has no keys left; leftover keys would spill into the next iteration and falsify
// the time per key. The items processed are computed from kKeys plus one for the final Esc, so a
// script and its kKeys must be changed together.
void BM_SelectionFormKey(benchmark::State& state) {
  scr::HeadlessBackend backend;
  scr::start(backend);
  scr::WindowLayout w;
  w.rect = scr::Rect{3, 10, 23, 65};
  w.box = 3;
  scr::openWindow(w);
  // The form's fields are given pointers into these two arrays, so they are declared before the
  // form and outlive it. Each action holds one letter and its terminator.
  std::array<std::array<char, 2>, 18> actions{};
  std::array<std::array<char, 46>, 18> titles{};
  scr::Form form;
  form.setUpDownByPosition(true);
  for (int r = 0; r < 18; ++r) {
    actions[static_cast<std::size_t>(r)][0] = 'A';
    std::string t = "News item title number ";
    t += std::to_string(r);
    // copy adds no terminator; the zeros the array started with supply it. The longest title, for
    // r = 17, is 25 characters and leaves room in the 46 bytes.
    t.copy(titles[static_cast<std::size_t>(r)].data(), t.size());
    scr::FieldDef a;
    // Odd tags are actions and even tags are titles, so no two fields share one: row 0 has 1 and
    // 2, row 17 has 35 and 36.
    a.tag = 2 * r + 1;
    a.row = r + 1;
    a.col = 1;
    a.picture = "<AID>";
    a.options = scr::kFieldUpper;
    a.buffer = actions[static_cast<std::size_t>(r)].data();
    a.bufferSize = 2;
    form.addField(a);
    scr::FieldDef t2;
    t2.tag = 2 * r + 2;
    t2.row = r + 1;
    t2.col = 3;
    t2.picture = std::string(45, '*');
    t2.options = scr::kFieldDisplay;
    t2.buffer = titles[static_cast<std::size_t>(r)].data();
    t2.bufferSize = 46;
    form.addField(t2);
  }
  constexpr int kKeys = 34;  // 17 x (letter, Down), then Esc
  for (auto _ : state) {
    for (int i = 0; i < 17; ++i) backend.addKeys({key::forChar('i'), key::Down});
    backend.addKey(key::Esc);
    if (form.run(1) != 1 || backend.pendingKeys() != 0) state.SkipWithError("form did not take the keys");
  }
  state.SetItemsProcessed(state.iterations() * (kKeys + 1));
  scr::end();
}
BENCHMARK(BM_SelectionFormKey);

void BM_PickListKey(benchmark::State& state) {
  scr::HeadlessBackend backend;
  scr::start(backend);
  std::vector<std::string> entries;
  for (int i = 1; i <= 254; ++i) {
    std::string e = "Conf ";
    e += std::to_string(i);
    e += " - A conference with a long enough name";
    entries.push_back(e);
  }
  scr::PickListLayout layout;
  layout.rect = scr::Rect{4, 7, 21, 60};
  // Keep this a multiple of 3: 60 gives 20 rounds of three keys, but 61 would still queue only 60
  // and the rate would be overstated.
  constexpr int kKeys = 60;
  for (auto _ : state) {
    for (int i = 0; i < kKeys / 3; ++i) backend.addKeys({key::Down, key::PgDn, key::forChar('c')});
    backend.addKey(key::Esc);
    int chosen = 0;
    if (scr::runPickList(layout, entries, &chosen) != 1 || backend.pendingKeys() != 0)
      state.SkipWithError("pick list did not take the keys");
  }
  state.SetItemsProcessed(state.iterations() * (kKeys + 1));
  scr::end();
}
BENCHMARK(BM_PickListKey);

void BM_MenuKey(benchmark::State& state) {
  scr::HeadlessBackend backend;
  scr::start(backend);
  scr::Menu bar, pull;
  bar.rect = scr::Rect{0, 0, 24, 79};
  bar.horizontal = true;
  pull.rect = scr::Rect{3, 1, 9, 20};
  pull.shadow = true;
  for (int i = 0; i < 5; ++i) {
    scr::MenuItem it;
    it.text = "Item";
    it.text += std::to_string(i);
    it.hot = static_cast<char>('A' + i);
    it.col = 1 + i * 12;
    it.kind = scr::MenuItem::Kind::Submenu;
    // Every bar item points to the same pull menu. Since this is a pointer, the entries added to
    // pull later in the loop are seen through it, and pull has to live as long as bar is run.
    it.submenu = &pull;
    bar.items.push_back(it);
    scr::MenuItem p;
    p.text = "Entry";
    p.text += std::to_string(i);
    p.row = i;
    p.col = 1;
    pull.items.push_back(p);
  }
  constexpr int kKeys = 40;
  for (auto _ : state) {
    // Ten rounds of four keys make up kKeys. The Esc inside a round must not end runMenuTree; if
    // it did, the remaining keys would still be pending and the check below would report an error.
    for (int i = 0; i < kKeys / 4; ++i) backend.addKeys({key::Enter, key::Down, key::Esc, key::Right});
    backend.addKey(key::Esc);
    if (scr::runMenuTree(bar) != 1 || backend.pendingKeys() != 0)
      state.SkipWithError("menu did not take the keys");
  }
  state.SetItemsProcessed(state.iterations() * (kKeys + 1));
  scr::end();
}
BENCHMARK(BM_MenuKey);

}  // namespace

BENCHMARK_MAIN();
