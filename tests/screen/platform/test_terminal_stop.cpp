// Job control on a pseudo-terminal: kill -TSTP gives the terminal back and
// stops the program, kill -CONT takes the terminal again and repaints, and
// keys work afterwards. The program runs as a job of a small stand-in for
// a shell (its own process group in the terminal's foreground, its parent
// in the same session), as a stop only stops a job a shell can continue.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/platform/terminal_backend.h"

namespace {

using namespace std::chrono_literals;

class JobPty {
 public:
  JobPty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
  }
  ~JobPty() {
    for (pid_t p : {job_, shell_})
      if (p > 0) kill(p, SIGKILL);
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    close(master_);
    close(slave_);
  }

  void spawn(const std::function<int()>& body) {
    int pids[2], go[2];
    if (pipe(pids) != 0 || pipe(go) != 0) std::abort();
    shell_ = fork();
    if (shell_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      setenv("TERM", "xterm", 1);
      unsetenv("NO_COLOR");
      const pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        char c;
        if (read(go[0], &c, 1) != 1) _exit(120);  // until it is the foreground job
        std::exit(body());
      }
      setpgid(job, job);
      tcsetpgrp(0, job);
      (void)!write(go[1], "g", 1);
      (void)!write(pids[1], &job, sizeof job);
      int status = 0;
      while (waitpid(job, &status, 0) != job) {
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
    }
    if (read(pids[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    for (int fd : {pids[0], pids[1], go[0], go[1]}) close(fd);
  }

  pid_t job() const { return job_; }

  // The job's state letter from /proc: 'T' stopped, 'S' or 'R' running.
  char state() const {
    std::ifstream f("/proc/" + std::to_string(job_) + "/stat");
    std::string line;
    std::getline(f, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
  }
  bool waitState(bool stopped) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      if ((state() == 'T') == stopped) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  bool waitFor(const std::string& text, std::size_t from) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (output.find(text, from) == std::string::npos && std::chrono::steady_clock::now() < end)
      readSome(100);
    return output.find(text, from) != std::string::npos;
  }
  void settle(int quietMs) {
    for (std::size_t before = output.size() + 1; before != output.size();) {
      before = output.size();
      readSome(quietMs);
    }
  }
  // The stand-in shell's exit code: the job's, or 100 + its signal.
  int finish() {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      readSome(50);
      if (waitpid(shell_, &status, WNOHANG) == shell_) {
        shell_ = job_ = -1;
        settle(50);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }
  termios modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  void setModes(const termios& t) { tcsetattr(slave_, TCSANOW, &t); }

  std::string output;

 private:
  void readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) output.append(buf, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1, slave_ = -1;
  pid_t shell_ = -1, job_ = -1;
};

bool raw(const termios& t) { return !(t.c_lflag & (ICANON | ECHO | ISIG)); }

TEST(TerminalStop, StopGivesTheTerminalBackContinueTakesItAndRepaints) {
  JobPty pty;
  const termios own = pty.modes();
  ASSERT_FALSE(raw(own));
  pty.spawn([] {
    auto t = scr::TerminalBackend::openOrExit({});
    scr::start(*t);
    scr::screen().putText(5, 5, "Korvelan", 0x1F);
    const uint16_t key = scr::getKey();
    scr::end();
    std::printf("KEY %04X\n", key);
    return 0;
  });
  ASSERT_GT(pty.job(), 0);
  ASSERT_TRUE(pty.waitFor("Korvelan", 0));
  pty.settle(100);
  ASSERT_TRUE(raw(pty.modes()));

  // Stop: the terminal in its own modes, off the alternate screen, cursor shown.
  std::size_t mark = pty.output.size();
  kill(pty.job(), SIGTSTP);
  ASSERT_TRUE(pty.waitState(true));
  pty.settle(100);
  const std::string given = pty.output.substr(mark);
  EXPECT_NE(given.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(given.find("\x1b[?25h"), std::string::npos);
  const termios stopped = pty.modes();
  EXPECT_EQ(stopped.c_lflag, own.c_lflag);
  EXPECT_EQ(stopped.c_iflag, own.c_iflag);
  EXPECT_EQ(stopped.c_oflag, own.c_oflag);

  // Continue: raw again, the alternate screen, and the whole screen drawn
  // from a clear one.
  mark = pty.output.size();
  kill(pty.job(), SIGCONT);
  ASSERT_TRUE(pty.waitFor("Korvelan", mark)) << pty.output.substr(mark);
  const std::string back = pty.output.substr(mark);
  const auto enter = back.find("\x1b[?1049h");
  const auto clear = back.find("\x1b[2J");
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(clear, std::string::npos);
  EXPECT_LT(enter, clear);
  EXPECT_LT(clear, back.find("Korvelan"));
  EXPECT_TRUE(raw(pty.modes()));

  // A stop no handler sees (SIGSTOP) while something else puts the terminal
  // in its own modes: the continue brings raw mode and the screen back, and
  // does not enter the alternate screen a second time.
  kill(pty.job(), SIGSTOP);
  ASSERT_TRUE(pty.waitState(true));
  pty.settle(50);
  pty.setModes(own);
  mark = pty.output.size();
  kill(pty.job(), SIGCONT);
  ASSERT_TRUE(pty.waitFor("Korvelan", mark));
  EXPECT_TRUE(raw(pty.modes()));
  EXPECT_EQ(pty.output.find("\x1b[?1049h", mark), std::string::npos);

  pty.send("b");
  EXPECT_EQ(pty.finish(), 0);
  EXPECT_NE(pty.output.find("KEY 3062"), std::string::npos)
      << pty.output.substr(pty.output.size() > 200 ? pty.output.size() - 200 : 0);
  EXPECT_FALSE(raw(pty.modes()));
}

}  // namespace
