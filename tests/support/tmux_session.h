// A program run in its own tmux server for end-to-end tests: a terminal of a
// given size, keys sent as tmux key names or literal text, the screen read
// back as text (optionally with attribute escapes), and the exit code.
//
//   if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
//   kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
//   ASSERT_TRUE(t.waitForText("Version 1.09"));
//   t.sendKeys({"M-x"});
//   EXPECT_EQ(t.waitForExit(), 0);
//
// Each session has a server of its own (tmux -L with a unique socket), no
// status line, so the pane is exactly width x height, and the pane stays
// (with the program's last output) after the program ends, so its last screen can still be captured. The
// destructor kills the server.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// Path of a built program (KV_BIN_DIR of the build, or the environment).
std::string binPath(const std::string& program);

// The text quoted for sh: 'it'\''s'.
std::string shellQuote(const std::string& text);

class TmuxSession {
 public:
  // True when a tmux binary can be run.
  static bool available();

  // Starts program with args in directory dir on a width x height terminal.
  // env entries are NAME=value pairs set for the program (LC_ALL is
  // C.UTF-8 unless they name it). shellRedirect is
  // appended to the command line as is (for example "< /dev/null").
  TmuxSession(const std::string& program, const std::vector<std::string>& args, int width,
              int height, const std::string& dir,
              const std::vector<std::pair<std::string, std::string>>& env = {},
              const std::string& shellRedirect = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // False when tmux could not start the session.
  bool started() const { return started_; }

  // Keys by tmux name: "Escape", "Enter", "Tab", "BTab", "F1", "Up", "M-f",
  // "C-y", or single characters.
  void sendKeys(const std::vector<std::string>& keys);
  // Text typed as is, character by character.
  void sendText(const std::string& text);
  // The terminal made width x height, as a user drags its window.
  void resize(int width, int height);

  // The whole pane, one string per row (trailing blanks dropped by tmux).
  // With attributes, rows carry the SGR escapes of tmux's capture -e.
  // With joinWrapped, a line the terminal wrapped comes back as one row.
  std::vector<std::string> capture(bool attributes = false, bool joinWrapped = false) const;
  // One row of the plain capture ("" when out of range).
  std::string row(int r) const;

  // Polls the pane until text appears anywhere in it (a wrapped line counts
  // as one); false on timeout.
  bool waitForText(const std::string& text, int timeoutMs = 5000) const;
  // Polls until the text is gone; false on timeout.
  bool waitForTextGone(const std::string& text, int timeoutMs = 5000) const;
  // The program's exit code once it has ended; nullopt on timeout.
  std::optional<int> waitForExit(int timeoutMs = 5000) const;

 private:
  std::vector<std::string> tmuxArgs(std::vector<std::string> rest) const;

  std::string socket_;
  std::string scratch_;   // private dir: tmux config and the exit-code file
  std::string exitFile_;
  int height_ = 0;
  bool started_ = false;
};

}  // namespace kvtest
