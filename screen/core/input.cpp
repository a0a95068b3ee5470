#include "screen/core/input.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <utility>

#include "screen/core/screen.h"
#include "screen/core/status.h"
#include "screen/core/window.h"
#include "screen/platform/backend.h"
#include "screen/platform/keys.h"

namespace scr {
namespace {

struct Input {
  std::deque<uint16_t> pushed;
  std::optional<uint16_t> peeked;  // read ahead by keyReady()
  std::function<void()> helpHook;
  uint16_t helpKey = key::F1;
  uint16_t category = 0;
  bool inHelp = false;
};

Input& input() {
  static Input in;
  return in;
}

std::optional<uint16_t> takeQueued() {
  Input& in = input();
  if (!in.pushed.empty()) {
    uint16_t k = in.pushed.front();
    in.pushed.pop_front();
    return k;
  }
  if (in.peeked) {
    auto k = in.peeked;
    in.peeked.reset();
    return k;
  }
  return std::nullopt;
}

// Runs help for the help key; true when the key was consumed that way.
bool handledAsHelp(uint16_t k) {
  Input& in = input();
  if (k != in.helpKey || !in.helpHook || in.inHelp) return false;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{in.inHelp};
  in.inHelp = true;
  auto hook = in.helpHook;  // the hook may reinstall or remove itself
  hook();
  return true;
}

// A terminal that grew or shrank since the last read: the screen follows
// it before anything is shown again (not below the rows it started with).
void followSize() {
  const int rows = backend().rows();
  if (rows == screen().rows() || rows < kLeastRows) return;
  clearStatus();  // it stands on the bottom row, which moves
  resizeRows(rows);
}

uint16_t readBlocking(bool raw) {
  for (;;) {
    std::optional<uint16_t> k = takeQueued();
    if (!k) {
      followSize();
      flush();
      // A word after an action stays a few seconds, or until a key.
      k = backend().readKey(statusShown() ? kStatusMs : -1);
      if (!k) {
        clearStatus();
        continue;
      }
    }
    clearStatus();
    if (!raw && handledAsHelp(*k)) continue;
    return *k;
  }
}

}  // namespace

uint16_t getKey() { return readBlocking(false); }
uint16_t getRawKey() { return readBlocking(true); }

bool waitKey(int ticks, uint16_t* out) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ticksToMs(ticks));
  for (;;) {
    std::optional<uint16_t> k = takeQueued();
    if (!k) {
      followSize();
      flush();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      k = backend().readKey(left.count() > 0 ? static_cast<int>(left.count()) : 0);
      if (!k) return false;
    }
    clearStatus();
    if (handledAsHelp(*k)) continue;
    if (out) *out = *k;
    return true;
  }
}

bool keyReady() {
  Input& in = input();
  if (!in.pushed.empty() || in.peeked) return true;
  if (!started()) return false;
  in.peeked = backend().pollKey();
  return in.peeked.has_value();
}

MouseAt mouseAt() { return started() ? backend().lastMouse() : MouseAt{}; }

bool pushKey(uint16_t k) {
  Input& in = input();
  if (static_cast<int>(in.pushed.size()) >= kPushBackSize) return false;
  in.pushed.push_back(k);
  return true;
}

void clearPushedKeys() {
  input().pushed.clear();
  input().peeked.reset();
}

void setHelpHook(std::function<void()> hook) { input().helpHook = std::move(hook); }
bool helpInstalled() { return static_cast<bool>(input().helpHook); }
void setHelpKey(uint16_t k) { input().helpKey = k; }

void setHelpCategory(uint16_t category) { input().category = category; }
uint16_t helpCategory() { return input().category; }

void resetInput() {
  Input& in = input();
  in.pushed.clear();
  in.peeked.reset();
  in.helpHook = nullptr;
  in.helpKey = key::F1;
  in.category = 0;
  in.inHelp = false;
}

int ticksToMs(int ticks) {
  if (ticks <= 0) return 0;
  return static_cast<int>(std::lround(ticks * 1000.0 / kTicksPerSecond));
}

}  // namespace scr
