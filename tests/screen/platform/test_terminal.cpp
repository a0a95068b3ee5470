// The terminal backend on a pseudo-terminal: refusal of small terminals and
// of a standard input that is no terminal, giving the terminal back on end
// and on signals, keys decoded from real input, and resizing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <exception>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screen/core/box.h"
#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/terminal_backend.h"
#include "screen/widgets/form.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

class Pty {
 public:
  Pty(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
  }
  ~Pty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  // Runs `body` in a child whose controlling terminal is the pty.
  void spawn(std::function<int()> body) {
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      setenv("TERM", "xterm", 1);
      setenv("LC_ALL", "C.UTF-8", 1);  // the output follows the locale
      unsetenv("NO_COLOR");
      std::exit(body());
    }
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Reads output until `text` shows up after position `from` (or 10 s pass).
  bool waitFor(const std::string& text, std::size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      if (output.find(text, from) != std::string::npos) return true;
      readSome(100);
    }
    return output.find(text, from) != std::string::npos;
  }

  // Waits for the child to end, collecting the rest of its output.
  int finish() {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      readSome(50);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        settle(50);  // what the child wrote last may be more than one read
        return status;
      }
    }
    return -1;
  }

  // Reads output until none has come for `quietMs`.
  void settle(int quietMs) {
    for (std::size_t before = output.size() + 1; before != output.size();) {
      before = output.size();
      readSome(quietMs);
    }
  }

  // The operator's terminal goes away (the line hangs up).
  void hangUp() {
    close(master_);
    master_ = -1;
  }

  termios slaveSettings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  pid_t pid() const { return pid_; }
  void forget() { pid_ = -1; }
  std::string output;

 private:
  void readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) output.append(buf, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
};

bool cooked(const termios& t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO); }

TEST(Terminal, TooSmallIsRefusedWithTheSizeNeeded) {
  struct Case {
    int rows, cols;
  } cases[] = {{23, 80}, {24, 79}, {10, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    Pty pty(c.rows, c.cols);
    pty.spawn([] {
      auto t = scr::TerminalBackend::openOrExit({});
      return 0;
    });
    const int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string line = "Korvelan needs a terminal of 80 x 24 or larger (this one is " +
                             std::to_string(c.cols) + " x " + std::to_string(c.rows) + ").\r\n";
    EXPECT_EQ(pty.output, line);
    EXPECT_EQ(pty.output.find("\x1b[?1049h"), std::string::npos);
    EXPECT_TRUE(cooked(pty.slaveSettings()));
  }
  EXPECT_EQ(scr::sizeRefusal(80, 24), "");
  EXPECT_EQ(scr::sizeRefusal(80, 25), "");
  EXPECT_EQ(scr::sizeRefusal(132, 60), "");
}

TEST(Terminal, StandardInputNotATerminal) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(err[1], 2);
    close(err[0]);
    auto t = scr::TerminalBackend::openOrExit({});
    std::exit(0);
  }
  close(err[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(err[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(text, "Korvelan needs a terminal: standard input is not one.\n");
}

TEST(Terminal, EndGivesTheTerminalBack) {
  Pty pty(25, 80);
  pty.spawn([] {
    termios before{};
    tcgetattr(0, &before);
    auto t = scr::TerminalBackend::openOrExit({});
    termios during{};
    tcgetattr(0, &during);
    if (scr::start(*t) != scr::kOk) return 3;
    scr::screen().putText(3, 3, "Korvelan", 0x1F);
    scr::beep();
    scr::flush();
    scr::end();
    termios after{};
    tcgetattr(0, &after);
    const bool same = after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag &&
                      after.c_oflag == before.c_oflag;
    const bool wasRaw = !(during.c_lflag & (ICANON | ECHO | ISIG));
    std::printf("%s %s\n", wasRaw ? "RAW" : "NOT-RAW", same ? "RESTORED" : "CHANGED");
    return 0;
  });
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto in = pty.output.find("\x1b[?1049h");
  const auto text = pty.output.find("Korvelan");
  const auto out = pty.output.rfind("\x1b[?1049l");
  ASSERT_NE(in, std::string::npos);
  ASSERT_NE(text, std::string::npos);
  ASSERT_NE(out, std::string::npos);
  EXPECT_LT(in, text);
  EXPECT_LT(text, out);
  const auto bell = pty.output.find('\a', in);
  EXPECT_LT(bell, out);  // the bell goes out with the frame
  EXPECT_NE(pty.output.find("RAW RESTORED", out), std::string::npos) << pty.output.substr(out);
  EXPECT_TRUE(cooked(pty.slaveSettings()));
}

// Mouse reports are asked for (button presses, SGR form) where the terminal
// description names a mouse, and switched off again on the way out; not
// with mouse off (--no-mouse) nor on a terminal without one (vt220). The
// Linux console's description names one; it reports in the older form,
// which the key decoder reads too. A click then reads as a mouse key at
// its cell.
TEST(Terminal, MouseReportsWhereTheTerminalHasThem) {
  struct Case {
    const char* term;
    bool mouse;
    bool asked;
  } cases[] = {{"xterm", true, true}, {"xterm", false, false}, {"vt220", true, false}, {"screen", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.mouse ? " mouse" : " no mouse"));
    Pty pty(25, 80);
    pty.spawn([&c] {
      setenv("TERM", c.term, 1);
      scr::TerminalOptions options;
      options.mouse = c.mouse;
      auto t = scr::TerminalBackend::openOrExit(options);
      if (scr::start(*t) != scr::kOk) return 3;
      scr::screen().putText(3, 3, "Korvelan", 0x1F);
      const uint16_t k = scr::getKey();
      const scr::MouseAt at = scr::mouseAt();
      scr::end();
      std::printf("KEY %04X AT %d %d\n", k, at.row, at.col);
      return 0;
    });
    ASSERT_TRUE(pty.waitFor("Korvelan"));
    pty.send("\x1b[<0;12;4M");
    const int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status));
    const auto on = pty.output.find("\x1b[?1000h\x1b[?1006h");
    const auto off = pty.output.find("\x1b[?1006l\x1b[?1000l");
    EXPECT_EQ(on != std::string::npos, c.asked) << pty.output;
    EXPECT_EQ(off != std::string::npos, c.asked);
    if (c.asked) {
      EXPECT_LT(on, off);
    }
    EXPECT_NE(pty.output.find("KEY F100 AT 3 11"), std::string::npos) << pty.output;
  }
}

class TerminalSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminalSignal, GivesTheTerminalBack) {
  const int sig = GetParam();
  Pty pty(25, 80);
  pty.spawn([] {
    auto t = scr::TerminalBackend::openOrExit({});
    scr::start(*t);
    scr::screen().putText(3, 3, "Korvelan", 0x1F);
    scr::getKey();
    return 0;
  });
  ASSERT_TRUE(pty.waitFor("Korvelan"));
  const std::size_t shown = pty.output.size();
  kill(pty.pid(), sig);
  const int status = pty.finish();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_NE(pty.output.find("\x1b[?1049l", shown), std::string::npos);
  EXPECT_NE(pty.output.find("\x1b[?25h", shown), std::string::npos);
  EXPECT_TRUE(cooked(pty.slaveSettings()));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGPIPE,
                                           SIGALRM, SIGUSR1, SIGUSR2, SIGPROF));

// A real hang-up: the terminal is gone, so giving it back fails; the
// program still ends by the hang-up and nothing crashes.
TEST(Terminal, HangUpEndsQuietly) {
  Pty pty(25, 80);
  pty.spawn([] {
    auto t = scr::TerminalBackend::openOrExit({});
    scr::start(*t);
    scr::screen().putText(3, 3, "Korvelan", 0x1F);
    for (;;) {
      scr::screen().putText(4, 3, "waiting", 0x1F);
      scr::getKey();
      scr::screen().putText(4, 3, "got key", 0x1F);
    }
    return 0;
  });
  ASSERT_TRUE(pty.waitFor("Korvelan"));
  pty.hangUp();
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + 10s;
  pid_t done = 0;
  while (done == 0 && std::chrono::steady_clock::now() < end) {
    done = waitpid(pty.pid(), &status, WNOHANG);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(done, pty.pid());
  pty.forget();
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // input ended before the signal came
  }
}

// A signal while the terminal is being given back (its output blocked, the
// operator's terminal not reading) must still leave it in its own mode.
TEST(Terminal, SignalWhileGivingTheTerminalBack) {
  // The child says over a pipe when it starts giving the terminal back, so
  // the signal cannot land in the filling phase however slow the machine.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  Pty pty(25, 80);
  pty.spawn([&ready] {
    close(ready[0]);
    auto t = scr::TerminalBackend::openOrExit({});
    std::this_thread::sleep_for(200ms);
    // Fill the terminal's output buffers (they drain into each other for a
    // while), so that giving back blocks.
    const int flags = fcntl(1, F_GETFL);
    fcntl(1, F_SETFL, flags | O_NONBLOCK);
    const std::string fill(512, '.');
    for (std::size_t size : {fill.size(), std::size_t{1}})
      for (int full = 0; full < 5;) {
        if (write(1, fill.data(), size) > 0) {
          full = 0;
        } else {
          ++full;
          std::this_thread::sleep_for(20ms);
        }
      }
    fcntl(1, F_SETFL, flags);
    (void)!write(ready[1], "g", 1);
    t->finish();
    return 0;
  });
  close(ready[1]);
  ASSERT_TRUE(pty.waitFor("\x1b[?1049h"));
  // Not reading: the child fills the buffers, then blocks giving back.
  pollfd p{ready[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 60000), 1);
  char g;
  ASSERT_EQ(read(ready[0], &g, 1), 1);
  close(ready[0]);
  std::this_thread::sleep_for(300ms);
  kill(pty.pid(), SIGTERM);
  const int status = pty.finish();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_NE(pty.output.rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_TRUE(cooked(pty.slaveSettings()));
}

TEST(Terminal, TerminateGivesTheTerminalBack) {
  Pty pty(25, 80);
  pty.spawn([] {
    auto t = scr::TerminalBackend::openOrExit({});
    scr::start(*t);
    scr::screen().putText(3, 3, "Korvelan", 0x1F);
    scr::flush();
    std::terminate();  // what an exception nobody catches comes to
    return 0;
  });
  ASSERT_TRUE(pty.waitFor("Korvelan"));
  const std::size_t shown = pty.output.find("Korvelan");
  const int status = pty.finish();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_NE(pty.output.find("\x1b[?1049l", shown), std::string::npos);
  EXPECT_TRUE(cooked(pty.slaveSettings()));
}

// The SGR parameters the program sent between entering and leaving the
// alternate screen.
std::vector<int> sgrParams(const std::string& out) {
  std::vector<int> params;
  const auto begin = out.find("\x1b[?1049h");
  const auto end = out.rfind("\x1b[?1049l");
  for (auto i = out.find("\x1b[", begin); i != std::string::npos && i < end; i = out.find("\x1b[", i + 1)) {
    std::size_t j = i + 2;
    while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) ++j;
    if (j >= out.size() || out[j] != 'm') continue;
    std::stringstream ps(out.substr(i + 2, j - i - 2));
    std::string p;
    while (std::getline(ps, p, ';'))
      if (!p.empty()) params.push_back(std::stoi(p));
  }
  return params;
}

TEST(Terminal, MonochromeSendsNoColours) {
  struct Case {
    const char* what;
    bool option;
    const char* term;
    const char* noColor;
    bool colours;
  } cases[] = {
      {"colour", false, "xterm", nullptr, true},
      {"switch m", true, "xterm", nullptr, false},
      {"NO_COLOR", false, "xterm", "1", false},
      {"empty NO_COLOR", false, "xterm", "", true},
      {"no colours in terminfo", false, "vt100", nullptr, false},
      {"unknown terminal: xterm defaults", false, "no-such-terminal", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty(25, 80);
    pty.spawn([&c] {
      setenv("TERM", c.term, 1);
      if (c.noColor) setenv("NO_COLOR", c.noColor, 1);
      scr::TerminalOptions o;
      o.mono = c.option;
      auto t = scr::TerminalBackend::openOrExit(o);
      scr::start(*t);
      scr::screen().putText(3, 3, "Korvelan", 0x4E);
      scr::screen().putText(4, 3, "Korvelan", 0x71);
      scr::flush();
      scr::end();
      return 0;
    });
    const int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status));
    bool anyColour = false, reverse = false, bold = false;
    for (int p : sgrParams(pty.output)) {
      anyColour = anyColour || (p >= 30 && p <= 47) || (p >= 90 && p <= 107);
      reverse = reverse || p == 7;
      bold = bold || p == 1;
    }
    EXPECT_EQ(anyColour, c.colours);
    if (!c.colours) {
      EXPECT_TRUE(reverse);  // 0x71 maps to reverse video
      EXPECT_TRUE(bold);     // 0x4E maps to white
    }
  }
}

TEST(Terminal, CursorShapesOnlyWhereTheTerminalHasThem) {
  struct Case {
    const char* term;
    bool shapes;
  } cases[] = {{"xterm", true}, {"tmux-256color", true}, {"linux", false}, {"screen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Pty pty(25, 80);
    pty.spawn([&c] {
      setenv("TERM", c.term, 1);
      auto t = scr::TerminalBackend::openOrExit({});
      scr::start(*t);
      scr::showCursor();
      scr::setCursorShape(scr::CursorShape::Insert);
      scr::setCursor(3, 3);
      scr::flush();
      scr::end();
      return 0;
    });
    ASSERT_TRUE(WIFEXITED(pty.finish()));
    EXPECT_EQ(pty.output.find("\x1b[2 q") != std::string::npos, c.shapes);
    EXPECT_EQ(pty.output.find(" q") != std::string::npos, c.shapes);
  }
}

// The escape sequences in some terminal output, and the rest of it.
struct Split {
  std::vector<std::string> sequences;
  std::string text;
};
Split splitOutput(const std::string& out) {
  Split s;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] != '\x1b') {
      s.text += out[i++];
      continue;
    }
    std::size_t j = i + 1;
    if (j < out.size() && out[j] == '[') {
      ++j;
      while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7E)) ++j;
    }
    s.sequences.push_back(out.substr(i, j + 1 - i));
    i = j + 1;
  }
  return s;
}

// What goes out for a key handled in a running form: a typed character
// costs one cursor move at most, one colour change at most and its glyph;
// cursor visibility is never sent again and the shape only when the mode
// changes.
TEST(Terminal, AKeyInAFormSendsOnlyWhatChanged) {
  struct Case {
    const char* what;
    std::string key;
    std::string glyph;  // the text that must go out
    bool shape;         // a cursor shape change must go out
  } cases[] = {
      {"first character", "x", "x", false},
      {"second character", "y", "y", false},
      {"insert mode", "\x1b[2~", "", true},
      {"character in insert mode", "z", "z", false},
  };
  Pty pty(25, 80);
  pty.spawn([] {
    auto t = scr::TerminalBackend::openOrExit({});
    scr::start(*t);
    scr::WindowLayout w;
    w.rect = {3, 10, 10, 60};
    w.box = scr::look::formBox;
    w.border = scr::look::formBorder;
    w.attr = scr::look::formWindow;
    scr::openWindow(w);
    char buf[21] = "";
    scr::FieldDef f;
    f.tag = 1;
    f.label = "Name:";
    f.labelRow = 1;
    f.labelCol = 1;
    f.row = 1;
    f.col = 8;
    f.picture = std::string(20, '*');
    f.buffer = buf;
    f.bufferSize = sizeof buf;
    scr::Form form;
    form.addField(f);
    const int rc = form.run(1);
    scr::end();
    std::printf("FORM %d\n", rc);
    return 0;
  });
  ASSERT_TRUE(pty.waitFor("Name:"));
  pty.settle(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t mark = pty.output.size();
    pty.send(c.key);
    if (!c.glyph.empty()) {
      ASSERT_TRUE(pty.waitFor(c.glyph, mark));
    }
    pty.settle(300);
    const Split sent = splitOutput(pty.output.substr(mark));
    EXPECT_EQ(sent.text, c.glyph);
    int moves = 0, colours = 0, shapes = 0, other = 0;
    for (const std::string& q : sent.sequences) {
      const char fin = q.back();
      if (fin == 'm') ++colours;
      else if (fin == 'q') ++shapes;
      else if (std::string("ABCDGH").find(fin) != std::string::npos) ++moves;
      else ++other;
    }
    EXPECT_LE(moves, 1);
    EXPECT_LE(colours, 1);
    EXPECT_EQ(shapes, c.shape ? 1 : 0);
    EXPECT_EQ(other, 0);
  }
  pty.send("\x1b");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(pty.output.find("FORM 1"), std::string::npos);
}

int readKeysAndReport(int count) {
  auto t = scr::TerminalBackend::openOrExit({});
  scr::start(*t);
  scr::screen().putText(5, 5, "Korvelan", 0x1F);
  std::string keys;
  for (int i = 0; i < count; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, " %04X", scr::getKey());
    keys += buf;
  }
  scr::end();
  std::printf("KEYS%s\n", keys.c_str());
  return 0;
}

TEST(Terminal, KeysFromRealInput) {
  Pty pty(25, 80);
  pty.spawn([] { return readKeysAndReport(6); });
  ASSERT_TRUE(pty.waitFor("Korvelan"));
  pty.send("\x1b[1;5H");
  pty.send("\x1bx");
  pty.send("\x1b");
  std::this_thread::sleep_for(300ms);  // a lone Esc: the short wait runs out
  pty.send("\x1b" "1");
  pty.send("\xc3\xa9\r");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(pty.output.find("KEYS 7700 2D00 011B 3B00 0082 1C0D"), std::string::npos)
      << pty.output.substr(pty.output.size() > 200 ? pty.output.size() - 200 : 0);
}

// Backspace is the byte the terminal description names; the other one of
// DEL and Ctrl-H is Ctrl-Backspace.
TEST(Terminal, BackspaceFollowsTheTerminalDescription) {
  struct Case {
    const char* term;
    const char* keys;
  } cases[] = {{"xterm", "KEYS 0E08 0E7F"}, {"vt100", "KEYS 0E7F 0E08"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Pty pty(25, 80);
    pty.spawn([&c] {
      setenv("TERM", c.term, 1);
      return readKeysAndReport(2);
    });
    ASSERT_TRUE(pty.waitFor("Korvelan"));
    pty.send("\x7f\x08");
    const int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(pty.output.find(c.keys), std::string::npos);
  }
}

TEST(Terminal, ResizeTooSmallShowsNoticeThenRepaints) {
  Pty pty(25, 80);
  pty.spawn([] { return readKeysAndReport(1); });
  ASSERT_TRUE(pty.waitFor("Korvelan"));
  std::size_t mark = pty.output.size();
  pty.resize(25, 70);
  ASSERT_TRUE(pty.waitFor("Please make the window at least 80 columns by 25 rows.", mark));
  pty.send("a");  // typed while too small: not taken
  std::this_thread::sleep_for(200ms);
  mark = pty.output.size();
  pty.resize(30, 100);
  ASSERT_TRUE(pty.waitFor("Korvelan", mark));
  pty.send("b");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(pty.output.find("KEYS 3062"), std::string::npos);
}

}  // namespace

namespace {

// The rows a terminal shows after these bytes, played into pyte (an
// independent emulator) as a terminal of the given mode ("", "--cp437",
// "--ascii") decodes them.
std::vector<std::u32string> shownRows(const std::string& bytes, const std::string& mode) {
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("out"), bytes);
  const std::string cmd = "/usr/bin/python3 " KV_SOURCE_DIR "/tests/screen/platform/pyte_render.py " + mode +
                          " 25 " + dir.file("out");
  std::vector<std::u32string> rows(25, std::u32string(80, U' '));
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return rows;
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << "pyte not available?";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    int r = -1, c = -1;
    long cp = 0;
    if (f >> r >> c >> cp && r >= 0 && r < 25 && c >= 0 && c < 80)
      rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = static_cast<char32_t>(cp);
  }
  return rows;
}

// A framed window and a text of letters, signs and box characters, then
// two keys; the keys are reported after the end.
int drawTextAndReadKeys() {
  auto t = scr::TerminalBackend::openOrExit({});
  scr::start(*t);
  scr::WindowLayout w;
  w.rect = {2, 2, 6, 30};
  w.box = 1;
  w.border = 0x71;
  w.attr = 0x17;
  scr::openWindow(w);
  scr::writeAt(1, 1, "Caf\x82 \xA4\x81\x9C\xF1 \xCD\xBA\xC9 \x01", 0x1F);
  std::string keys;
  for (int i = 0; i < 2; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, " %04X", scr::getKey());
    keys += buf;
  }
  scr::end();
  std::printf("KEYS%s\n", keys.c_str());
  return 0;
}

// What the program wrote on the alternate screen up to now.
std::string screenBytes(const std::string& output) {
  const auto in = output.find("\x1b[?1049h");
  return in == std::string::npos ? std::string() : output.substr(in);
}

}  // namespace

// The locale's codeset decides what reaches the terminal: UTF-8, CP437
// bytes, or ASCII with the terminal's own line drawing; what comes in is
// read in the same set. "é" is typed in the terminal's own set each time.
TEST(Terminal, OutputAndInputFollowTheCodeset) {
  struct Case {
    const char* locale;
    const char* mode;
    std::string typed;
    const char32_t* text;   // row 3 from column 3 as the terminal shows it
    const char32_t* frame;  // row 2 from column 2
  } cases[] = {
      {"C.UTF-8", "", "\xC3\xA9", U"Café ñü£± ═║╔ ☺", U"╔═══"},
      // A CP437 locale is rarely installed: its name says it all the same.
      {"en_US.IBM437", "--cp437", "\x82", U"Café ñü£± ═║╔ o", U"╔═══"},
      {"en_US.CP437@euro", "--cp437", "\x82", U"Café ñü£± ═║╔ o", U"╔═══"},
      // ISO-8859-1: é is 0xE9 there; box characters in xterm's line drawing.
      {"en_US.ISO-8859-1", "--ascii", "\xE9", U"Cafe nuL+ ─│┌ o", U"┌───"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    Pty pty(25, 80);
    pty.spawn([&c] {
      setenv("LC_ALL", c.locale, 1);
      return drawTextAndReadKeys();
    });
    ASSERT_TRUE(pty.waitFor("Caf"));
    pty.settle(200);
    const std::string bytes = screenBytes(pty.output);
    pty.send(c.typed + "x");
    const int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(pty.output.find("KEYS 0082 2D78"), std::string::npos) << pty.output;
    ASSERT_FALSE(bytes.empty());
    const std::vector<std::u32string> rows = shownRows(bytes, c.mode);
    const std::u32string text = c.text, frame = c.frame;
    EXPECT_EQ(rows[4].substr(4, text.size()), text);
    EXPECT_EQ(rows[2].substr(2, frame.size()), frame);
    // No control byte acts but the sequences (Esc), CR, LF and the bell.
    for (char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 0x20) {
        EXPECT_TRUE(b == 0x1B || b == '\r' || b == '\n' || b == '\a') << int(b);
      }
      EXPECT_NE(b, 0x7F);
      if (std::string(c.mode) == "--ascii") {
        EXPECT_LT(b, 0x80) << int(b);
      }
    }
  }
}

// An ASCII terminal without a line-drawing set gets stand-ins for the box
// characters too.
TEST(Terminal, AsciiWithoutLineDrawing) {
  Pty pty(25, 80);
  pty.spawn([] {
    setenv("LC_ALL", "C", 1);
    setenv("TERM", "xterm-r5", 1);  // no smacs
    return drawTextAndReadKeys();
  });
  ASSERT_TRUE(pty.waitFor("Caf"));
  pty.settle(200);
  const std::vector<std::u32string> rows = shownRows(screenBytes(pty.output), "--ascii");
  pty.send("\xE9x");  // ASCII has no 0xE9: the key of a character without a form
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(pty.output.find("KEYS F03F 2D78"), std::string::npos) << pty.output;
  EXPECT_EQ(rows[4].substr(4, 15), U"Cafe nuL+ =|+ o");
  EXPECT_EQ(rows[2].substr(2, 4), U"+===");
}

// Without cursor addressing no screen can be drawn: a clear refusal.
TEST(Terminal, NoCursorAddressingIsRefused) {
  Pty pty(25, 80);
  pty.spawn([] {
    setenv("TERM", "dumb", 1);
    auto t = scr::TerminalBackend::openOrExit({});
    return 0;
  });
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(pty.output, "Korvelan needs a terminal with cursor addressing; TERM=dumb has none.\r\n");
  EXPECT_TRUE(cooked(pty.slaveSettings()));
}
