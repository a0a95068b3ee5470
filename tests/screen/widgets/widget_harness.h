// A started screen layer on a headless backend for widget tests, and
// readers for the cells of the virtual screen.
#pragma once
#include <cstdint>
#include <string>

#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/platform/cell_screen.h"
#include "screen/platform/headless_backend.h"

namespace kvtest {

class HeadlessScreen {
 public:
  explicit HeadlessScreen(int rows = 25, bool mono = false) : backend(rows, mono) {
    scr::StartOptions o;
    o.mono = mono;
    scr::start(backend, o);
  }
  ~HeadlessScreen() {
    scr::setHelpHook({});
    scr::end();
  }
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  // Runs `look` once when the scripted keys run out, then goes on with the
  // keys it was given.
  template <class F>
  void whenIdle(F look, std::initializer_list<uint16_t> then) {
    std::vector<uint16_t> more(then);
    backend.setIdle([look, more, done = false](scr::HeadlessBackend& b) mutable {
      if (done) return;
      done = true;
      look();
      for (uint16_t k : more) b.addKey(k);
    });
  }

  scr::HeadlessBackend backend;
};

// The characters of `len` cells from (row, col) of the virtual screen.
inline std::string textAt(int row, int col, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(scr::screen().at(row, col + i).ch));
  return s;
}
inline std::string textAt(const scr::CellScreen& cs, int row, int col, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(cs.at(row, col + i).ch));
  return s;
}
inline uint8_t attrAt(int row, int col) { return scr::screen().at(row, col).attr; }

}  // namespace kvtest
