/*
 * Plays back scripted keys from a queue and keeps a copy of the latest frame. Mouse positions wait
 * in a second queue, matched to mouse keys purely by order.
 */
#include "screen/platform/headless_backend.h"

#include "screen/platform/keys.h"

namespace scr {

HeadlessBackend::HeadlessBackend(int rows, bool mono) : rows_(rows), mono_(mono), shown_(rows) {}

void HeadlessBackend::addKey(uint16_t k) { keys_.push_back(k); }

void HeadlessBackend::addKeys(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) keys_.push_back(k);
}

void HeadlessBackend::type(std::string_view text) {
  for (char c : text) keys_.push_back(key::forChar(static_cast<uint8_t>(c)));
}

void HeadlessBackend::present(const CellScreen& screen) {
  shown_ = screen;
  ++presents_;
}

void HeadlessBackend::addMouse(uint16_t key, int row, int col) {
  keys_.push_back(key);
  mice_.push_back(MouseAt{row, col});
}

std::optional<uint16_t> HeadlessBackend::readKey(int timeoutMs) {
  // Runs at most once per call, and for timed waits too; keys it adds are returned by this same
  // read.
  if (keys_.empty() && idle_) idle_(*this);
  if (keys_.empty()) {
    if (timeoutMs < 0) throw ScriptExhausted();
    return std::nullopt;
  }
  return pollKey();
}

std::optional<uint16_t> HeadlessBackend::pollKey() {
  if (keys_.empty()) return std::nullopt;
  uint16_t k = keys_.front();
  keys_.pop_front();
  // A mouse key queued through addKey has no position of its own and would use up that of a later
  // one.
  if (key::isMouse(k) && !mice_.empty()) {
    lastMouse_ = mice_.front();
    mice_.pop_front();
  }
  return k;
}

}  // namespace scr
