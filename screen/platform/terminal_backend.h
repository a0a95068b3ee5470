// The backend on a real terminal: raw mode, the alternate screen, diff-based
// output in one write per frame, decoded keys, resize handling. The terminal
// is given back on every way out (end, exit, any ending signal) and on a
// stop (SIGTSTP), and taken again with a repaint on continue.
#pragma once
#include <memory>
#include <string>

#include "screen/platform/backend.h"

namespace scr {

struct TerminalOptions {
  bool mono = false;  // switch m
  // Clicks and the wheel reported (SGR 1006) where the terminal
  // description says the terminal has a mouse (kmous); off: --no-mouse.
  bool mouse = true;
};

// Final: its destructor calls finish(), which would not reach a subclass.
class TerminalBackend final : public Backend {
 public:
  // Opens standard input/output as the terminal. On refusal (standard input
  // not a terminal, narrower than 80 columns or fewer than 25 rows) returns
  // null and sets `why` to a one-line message.
  static std::unique_ptr<TerminalBackend> open(const TerminalOptions& options,
                                               std::string* why);
  // The same; on refusal prints `why` to standard error and exits with 1.
  static std::unique_ptr<TerminalBackend> openOrExit(const TerminalOptions& options);

  ~TerminalBackend() override;

  int rows() const override;
  bool wantsMono() const override;
  void present(const CellScreen& screen) override;
  std::optional<uint16_t> readKey(int timeoutMs) override;
  std::optional<uint16_t> pollKey() override;
  MouseAt lastMouse() const override;
  void beep() override;
  void finish() override;

  struct Impl;

 private:
  explicit TerminalBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The refusal message for a terminal of this size, or empty when it fits.
std::string sizeRefusal(int cols, int rows);

}  // namespace scr
