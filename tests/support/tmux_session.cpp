/*
 * Drives a terminal program inside a tmux server of its own and reads its screen back as text. The
 * constructor starts the program in a detached session; later calls each run a short tmux client
 * against the same socket through runCapture. Waiting is done by polling: the screen for text, and
 * a file in the scratch directory for the exit code the session's shell writes there. The
 * destructor ends the server, then removes that directory.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kvtest {

namespace {

// Runs argv without a shell; returns the exit status and fills out with
// standard output. Standard error goes to /dev/null.
int runCapture(const std::vector<std::string>& argv, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(fds[1], 1);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 2);
    }
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> cargs;
    for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
    cargs.push_back(nullptr);
    execvp(cargs[0], cargs.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent. 127 is the shell's
    // code for a command not found, so a missing tmux reads as a failure.
    _exit(127);
  }
  // While the parent held a write end, read would not see the end of the output. The pipe is
  // drained before waitpid, since a child blocked on a full pipe would not exit.
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0.
template <class Pred>
bool pollUntil(int timeoutMs, Pred done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::atomic<int> sessionCounter{0};

}  // namespace

// The environment variable wins over the compiled-in directory, and an empty one counts as unset.
// With neither, the bare name is left.
std::string binPath(const std::string& program) {
  const char* env = std::getenv("KV_BIN_DIR");
  std::string dir = env && *env ? env : "";
#ifdef KV_BIN_DIR
  if (dir.empty()) dir = KV_BIN_DIR;
#endif
  return dir.empty() ? program : dir + "/" + program;
}

// A quote inside the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

bool TmuxSession::available() {
  std::string out;
  return runCapture({"tmux", "-V"}, &out) == 0;
}

// Every client must name the same socket to reach this session; it also keeps kill-server away
// from other tmux servers.
std::vector<std::string> TmuxSession::tmuxArgs(std::vector<std::string> rest) const {
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", scratch_ + "/tmux.conf"};
  argv.insert(argv.end(), rest.begin(), rest.end());
  return argv;
}

TmuxSession::TmuxSession(const std::string& program, const std::vector<std::string>& args,
                         int width, int height, const std::string& dir,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& shellRedirect)
    : height_(height) {
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/kvtmux.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  scratch_ = buf.data();
  exitFile_ = scratch_ + "/exit";
  // The process id tells test processes apart, the counter the sessions within one.
  socket_ = "kvtest-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++) + "-" +
            std::filesystem::path(scratch_).filename().string();
  {
    std::ofstream conf(scratch_ + "/tmux.conf");
    conf << "set -g status off\n"
            "set -g escape-time 0\n"
            "set -g history-limit 0\n";
  }
  // The program's output follows the locale; a UTF-8 one unless the caller
  // names another (a later assignment wins).
  std::string command = "LC_ALL=C.UTF-8 ";
  // Only the values are quoted; the names reach the shell as they are.
  for (const auto& [name, value] : env) command += name + "=" + shellQuote(value) + " ";
  command += shellQuote(program);
  for (const auto& a : args) {
    command += ' ';
    command += shellQuote(a);
  }
  // Left unquoted so that the shell reads it as a redirection.
  if (!shellRedirect.empty()) command += " " + shellRedirect;
  // The shell stays after the program so that its last screen can still be
  // captured; kill-server ends it.
  command += "; echo EXIT:$? > " + shellQuote(exitFile_) + "; exec sleep 86400";
  // If cd fails, the program is skipped but the commands after the semicolon still run, so the
  // exit file then holds cd's status.
  std::string cd("cd ");
  cd += shellQuote(dir);
  cd += " && ";
  started_ = runCapture(tmuxArgs({"new-session", "-d", "-x", std::to_string(width), "-y",
                                  std::to_string(height), "-c", dir, cd + command}),
                        nullptr) == 0;
}

TmuxSession::~TmuxSession() {
  runCapture(tmuxArgs({"kill-server"}), nullptr);
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
}

// Without -l, tmux looks up key names, so Enter is the key; sendText passes -l and types the five
// letters.
void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> rest = {"send-keys", "-t", "0"};
  rest.insert(rest.end(), keys.begin(), keys.end());
  runCapture(tmuxArgs(rest), nullptr);
}

void TmuxSession::resize(int width, int height) {
  runCapture(tmuxArgs({"resize-window", "-t", "0", "-x", std::to_string(width), "-y",
                       std::to_string(height)}),
             nullptr);
  // capture cuts its result to this height, so it must follow the window.
  height_ = height;
}

void TmuxSession::sendText(const std::string& text) {
  runCapture(tmuxArgs({"send-keys", "-t", "0", "-l", text}), nullptr);
}

std::vector<std::string> TmuxSession::capture(bool attributes, bool joinWrapped) const {
  std::vector<std::string> rest = {"capture-pane", "-p", "-t", "0"};
  if (attributes) rest.push_back("-e");
  if (joinWrapped) rest.push_back("-J");
  std::string out;
  runCapture(tmuxArgs(rest), &out);
  std::vector<std::string> lines = splitLines(out);
  if (height_ > 0 && static_cast<int>(lines.size()) > height_) lines.resize(height_);
  return lines;
}

// Rows count from 0; one outside the captured lines gives an empty string.
std::string TmuxSession::row(int r) const {
  std::vector<std::string> lines = capture();
  return r >= 0 && r < static_cast<int>(lines.size()) ? lines[r] : "";
}

// Wrapped rows are joined first, so text broken at the screen's edge is still found.
bool TmuxSession::waitForText(const std::string& text, int timeoutMs) const {
  return pollUntil(timeoutMs, [&] {
    for (const auto& line : capture(false, true))
      if (line.find(text) != std::string::npos) return true;
    return false;
  });
}

bool TmuxSession::waitForTextGone(const std::string& text, int timeoutMs) const {
  return pollUntil(timeoutMs, [&] {
    for (const auto& line : capture(false, true))
      if (line.find(text) != std::string::npos) return false;
    return true;
  });
}

std::optional<int> TmuxSession::waitForExit(int timeoutMs) const {
  std::optional<int> code;
  pollUntil(timeoutMs, [&] {
    std::ifstream in(exitFile_);
    std::string line;
    // The shell creates the file before echo fills it, so a missing or still empty file means
    // polling again.
    if (!std::getline(in, line) || line.rfind("EXIT:", 0) != 0) return false;
    // Skips the five characters of the prefix: EXIT:3 gives 3. On a timeout the optional stays
    // empty.
    code = std::atoi(line.c_str() + 5);
    return true;
  });
  return code;
}

}  // namespace kvtest
