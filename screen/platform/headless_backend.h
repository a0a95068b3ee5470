// A backend without a terminal, for tests: keys come from a script, frames
// are kept for inspection. When the script runs out during a blocking read,
// the idle callback runs (it may look at the screen and add keys); if there
// are still no keys, ScriptExhausted is thrown so a test never hangs. Timed
// waits return "no key" at once instead.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/platform/backend.h"
#include "screen/platform/cell_screen.h"

namespace scr {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("headless backend: no more scripted keys") {}
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int rows = kMinRows, bool mono = false);

  void addKey(uint16_t key);
  // A mouse key (key::Click, WheelUp, WheelDown) reported at a screen cell.
  void addMouse(uint16_t key, int row, int col);
  void addKeys(std::initializer_list<uint16_t> keys);
  // Each byte as the key that types it: ASCII with its scan code, CR Enter,
  // LF Ctrl-Enter, Tab, Esc, bytes above 127 as CP437 characters.
  void type(std::string_view text);
  std::size_t pendingKeys() const { return keys_.size(); }
  // The display grows or shrinks (a terminal window resized).
  void setRows(int rows) { rows_ = rows; }

  using Idle = std::function<void(HeadlessBackend&)>;
  void setIdle(Idle idle) { idle_ = std::move(idle); }

  // The last frame presented.
  const CellScreen& shown() const { return shown_; }
  std::string rowText(int row) const { return shown_.rowText(row); }
  uint8_t attrAt(int row, int col) const { return shown_.at(row, col).attr; }
  uint8_t charAt(int row, int col) const { return shown_.at(row, col).ch; }
  int presents() const { return presents_; }
  int beeps() const { return beeps_; }
  bool finished() const { return finished_; }

  int rows() const override { return rows_; }
  bool wantsMono() const override { return mono_; }
  void present(const CellScreen& screen) override;
  std::optional<uint16_t> readKey(int timeoutMs) override;
  std::optional<uint16_t> pollKey() override;
  void beep() override { ++beeps_; }
  MouseAt lastMouse() const override { return lastMouse_; }
  void finish() override { finished_ = true; }

 private:
  int rows_;
  bool mono_;
  std::deque<uint16_t> keys_;
  std::deque<MouseAt> mice_;  // the place of each mouse key in keys_
  MouseAt lastMouse_;
  Idle idle_;
  CellScreen shown_;
  int presents_ = 0;
  int beeps_ = 0;
  bool finished_ = false;
};

}  // namespace scr
