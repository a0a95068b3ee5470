#include "screen/platform/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/platform/cell_screen.h"
#include "screen/platform/charset.h"
#include "screen/platform/key_decoder.h"
#include "screen/platform/keys.h"
#include "screen/platform/term_output.h"
#include "screen/platform/terminal_signals.h"

// The terminal description, from tinfo. Declared here so that the curses
// macros (lines, columns, ...) stay out of this file.
extern "C" {
int setupterm(const char* term, int fd, int* err);
char* tigetstr(const char* cap);
int tigetnum(const char* cap);
}

namespace scr {
namespace {

constexpr int kEscapeWaitMs = 50;
// Signals that end the program after the terminal is given back.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE,
                                   SIGALRM, SIGUSR1,   SIGUSR2, SIGPOLL, SIGPROF,
                                   SIGVTALRM, SIGPWR, SIGXCPU, SIGSYS};
// Keys read at end of input before giving up on the terminal.
constexpr int kDeadInputEscapes = 200;

// What a signal handler or atexit needs to give the terminal back. Only
// async-signal-safe calls touch it.
struct Restore {
  // 0: nothing to give back; 1: the terminal is ours; 2: being given back.
  volatile sig_atomic_t state = 0;
  int fd = 1;
  termios saved{};
  char bytes[128] = {};
  std::size_t length = 0;
};
Restore gRestore;
volatile sig_atomic_t gResized = 0;
int gWakeWrite = -1;

void giveBack() {
  std::size_t done = 0;
  while (done < gRestore.length) {
    ssize_t n = ::write(gRestore.fd, gRestore.bytes + done, gRestore.length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(gRestore.fd, TCSAFLUSH, &gRestore.saved);
  gRestore.state = 0;
}

void restoreTerminal() {
  if (gRestore.state != 1) return;
  gRestore.state = 2;
  giveBack();
}

// A handler after which the program ends: it gives the terminal back even
// when the signal cut into giving it back (the rest would never run).
void restoreBeforeDying() {
  if (gRestore.state != 0) giveBack();
}

void onFatalSignal(int sig) {
  restoreBeforeDying();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A crash (or an abort from an uncaught exception) gives the terminal back
// too, then goes on to whatever handled the signal before (a sanitizer's
// report) or to the default action.
struct sigaction gCrashOld[NSIG];

void onCrash(int sig, siginfo_t* info, void* context) {
  restoreBeforeDying();
  const struct sigaction& old = gCrashOld[sig];
  if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
    old.sa_sigaction(sig, info, context);
    return;
  }
  if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
    old.sa_handler(sig);
    return;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// The stop handler's way of giving the terminal back; the input loop takes
// it again after the continue.
void suspendTerminal() {
  if (gRestore.state != 1) return;
  gRestore.state = 2;
  giveBack();
}

void wakeInput() {
  if (gWakeWrite >= 0) {
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(gWakeWrite, &c, 1);
  }
}

void onResize(int) {
  gResized = 1;
  if (gWakeWrite >= 0) {
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(gWakeWrite, &c, 1);
  }
}

bool terminalSize(int fd, int* cols, int* rows) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  *cols = ws.ws_col;
  *rows = ws.ws_row;
  return true;
}

std::string capString(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

struct CapKey {
  const char* cap;
  uint16_t code;
};
constexpr CapKey kCapKeys[] = {
    {"kcuu1", key::Up},       {"kcud1", key::Down},     {"kcub1", key::Left},
    {"kcuf1", key::Right},    {"khome", key::Home},     {"kend", key::End},
    {"kpp", key::PgUp},       {"knp", key::PgDn},       {"kich1", key::Ins},
    {"kdch1", key::Del},      {"kcbt", key::ShiftTab},  {"kent", key::Enter},
    {"kLFT5", key::CtrlLeft}, {"kRIT5", key::CtrlRight}, {"kHOM5", key::CtrlHome},
    {"kEND5", key::CtrlEnd},  {"kPRV5", key::CtrlPgUp}, {"kNXT5", key::CtrlPgDn},
    {"kUP5", key::CtrlUp},    {"kDN5", key::CtrlDown},  {"kDC5", key::CtrlDel},
};

void writeAll(int fd, const std::string& s) {
  StopHold hold;
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Why this terminal cannot be used (empty when it can), and its size.
std::string terminalRefusal(int* cols, int* rows) {
  if (!isatty(0)) return "Korvelan needs a terminal: standard input is not one.";
  if (!isatty(1)) return "Korvelan needs a terminal: standard output is not one.";
  if (!terminalSize(1, cols, rows)) return "Korvelan cannot find the size of the terminal.";
  return sizeRefusal(*cols, *rows);
}

// Every screen is drawn by cursor moves; a terminal that cannot take them
// would show a heap of text.
std::string addressingRefusal(bool haveInfo) {
  if (!haveInfo || !capString("cup").empty()) return {};
  const char* term = std::getenv("TERM");
  return std::string("Korvelan needs a terminal with cursor addressing; TERM=") +
         (term ? term : "") + " has none.";
}

// How to read the terminal's keys and how to write to it.
struct TerminalTraits {
  KeyDecoderConfig input;
  OutputStyle style;
  std::string enter = "\x1b[?1049h", leave = "\x1b[?1049l";
  bool mono = false;
};

// The Backspace byte and the key sequences of the terminal description.
void readKeyCaps(KeyDecoderConfig& cfg) {
  const std::string kbs = capString("kbs");
  if (kbs.size() == 1 && (kbs[0] == 0x08 || kbs[0] == 0x7F)) cfg.backspace = static_cast<uint8_t>(kbs[0]);
  for (const CapKey& k : kCapKeys)
    if (std::string s = capString(k.cap); !s.empty()) cfg.sequences.emplace_back(s, k.code);
  for (int n = 1; n <= 12; ++n) {
    const std::string name = "kf" + std::to_string(n);
    if (std::string s = capString(name.c_str()); !s.empty()) cfg.sequences.emplace_back(s, key::fn(n));
  }
}

// The alternate screen, the cursor and, for an ASCII terminal, its line
// drawing set, from the terminal description.
void readScreenCaps(TerminalTraits& t) {
  if (std::string s = capString("smcup"); !s.empty()) t.enter = s;
  if (std::string s = capString("rmcup"); !s.empty()) t.leave = s;
  if (std::string s = capString("civis"); !s.empty()) t.style.hideCursor = s;
  if (std::string s = capString("cnorm"); !s.empty()) t.style.showCursor = s;
  if (t.style.charset != Charset::Ascii) return;
  t.style.acsOn = capString("smacs");
  t.style.acsOff = capString("rmacs");
  t.style.acs = acsTable(capString("acsc"));
  if (t.style.acsOff.empty()) t.style.acsOn.clear();  // no way back to text
  if (!t.style.acsOn.empty()) t.enter += capString("enacs");
}

// The charset from the environment's codeset, the rest from the terminal
// description where there is one.
TerminalTraits describeTerminal(const TerminalOptions& options, bool haveInfo) {
  TerminalTraits t;
  const std::string codeset = environmentCodeset();
  t.style.charset = charsetOfCodeset(codeset);
  if (t.style.charset != Charset::Utf8) {
    t.input.utf8 = false;
    t.input.high = highInputBytes(codeset);
  }
  int colours = 8;
  if (haveInfo) {
    readKeyCaps(t.input);
    colours = tigetnum("colors");
    readScreenCaps(t);
  }
  // Reports of the left button and the wheel, where the terminal has a
  // mouse; switched off again with the alternate screen, on every way out.
  if (options.mouse && haveInfo && !capString("kmous").empty()) {
    t.enter += "\x1b[?1000h\x1b[?1006h";
    t.leave = "\x1b[?1006l\x1b[?1000l" + t.leave;
  }
  // Cursor shapes only where the description says the terminal has them
  // (the Linux console and GNU screen would show the sequence).
  t.style.cursorShapes = haveInfo && !capString("Ss").empty();
  const char* noColour = std::getenv("NO_COLOR");
  t.mono = options.mono || (haveInfo && colours < 8) || (noColour && *noColour);
  t.style.colour = !t.mono;
  t.style.brightColours = !haveInfo || colours >= 16;
  return t;
}

// What a handler needs to give the terminal back: its settings as they
// were, and the bytes that reset colours, the cursor and the screen.
void prepareGiveBack(const termios& saved, const OutputStyle& style, const std::string& leave) {
  gRestore.saved = saved;
  gRestore.fd = 1;
  std::string back = style.acsOff + "\x1b[0m\x1b[2J";
  if (style.cursorShapes) back += "\x1b[0 q";
  back += style.showCursor + leave;
  gRestore.length = std::min(back.size(), sizeof gRestore.bytes);
  std::memcpy(gRestore.bytes, back.data(), gRestore.length);
}

// Handlers first: from the moment the terminal is raw, every way out gives
// it back. Once a process: a second terminal reuses them.
void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restoreTerminal);
  struct sigaction sa {};
  sa.sa_handler = onFatalSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kEndingSignals) sigaction(sig, &sa, nullptr);
  struct sigaction crash {};
  crash.sa_sigaction = onCrash;
  crash.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigemptyset(&crash.sa_mask);
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &crash, &gCrashOld[sig]);
  struct sigaction wr {};
  wr.sa_handler = onResize;
  sigemptyset(&wr.sa_mask);
  sigaction(SIGWINCH, &wr, nullptr);
  installStopHandlers(suspendTerminal, wakeInput);
}

// Bytes as they come: no echo, no line editing, no signals from keys, no
// output translation, eight bits.
termios rawSettings(termios raw) {
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The ending signals wait while the terminal goes raw, so that none falls
// between the switch and the note that the terminal is ours to give back.
bool enterRawMode(const termios& raw) {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : kEndingSignals) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &before);
  const bool isRaw = tcsetattr(0, TCSAFLUSH, &raw) == 0;
  if (isRaw) gRestore.state = 1;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return isRaw;
}

}  // namespace

std::string sizeRefusal(int cols, int rows) {
  if (cols >= kScreenCols && rows >= kLeastRows) return {};
  // Short enough to stay on one line of the small terminal it is shown on.
  return "Korvelan needs a terminal of 80 x 24 or larger (this one is " + std::to_string(cols) +
         " x " + std::to_string(rows) + ").";
}

struct TerminalBackend::Impl {
  int in = 0, out = 1;
  int rows = kMinRows;   // at start: the fewest the screen is kept at
  int shown = kMinRows;  // now: the terminal's, while it has at least `rows`
  bool mono = false;
  OutputStyle style;
  KeyDecoder decoder;
  TermState state;
  CellScreen last;
  bool haveLast = false;
  bool tooSmall = false;
  bool finished = false;
  std::string pendingBell;
  int wake[2] = {-1, -1};
  int deadReads = 0;
  std::string enter, leave;
  termios raw{};

  explicit Impl(KeyDecoderConfig cfg) : decoder(std::move(cfg)) {}
  ~Impl() {
    if (gWakeWrite == wake[1]) gWakeWrite = -1;
    for (int fd : wake)
      if (fd >= 0) close(fd);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void checkSize() {
    gResized = 0;
    int cols = 0, r = 0;
    if (!terminalSize(out, &cols, &r)) return;
    const bool small = cols < kScreenCols || r < rows;
    if (small) {
      // A notice in the default colours; input waits until it is larger.
      std::string s = style.acsOff + "\x1b[0m\x1b[H\x1b[2J";
      s += "Please make the window at least 80 columns by " + std::to_string(rows) + " rows.";
      writeAll(out, s);
      tooSmall = true;
      state = TermState{};
      return;
    }
    tooSmall = false;
    state = TermState{};
    // A new height is drawn by the screen that follows it (readKey hands
    // the change out); the same one at once.
    shown = r;
    if (haveLast && last.rows() == r) writeAll(out, renderFrame(nullptr, last, state, style));
  }

  // After a continue: raw mode again, the alternate screen again when the
  // stop gave the terminal back, and the whole frame drawn anew.
  void resume() {
    if (finished) return;
    sigset_t hold, before;
    sigemptyset(&hold);
    for (int sig : kEndingSignals) sigaddset(&hold, sig);
    sigaddset(&hold, SIGTSTP);
    sigprocmask(SIG_BLOCK, &hold, &before);
    const bool given = gRestore.state == 0;
    if (tcsetattr(in, TCSAFLUSH, &raw) == 0) {
      gRestore.state = 1;
      if (given) writeAll(out, enter);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    checkSize();
  }

  // The pipe by which signal handlers wake a waiting read. Neither end may
  // block: the resize handler writes, readers drain.
  bool openWake() {
    if (pipe(wake) != 0) return false;
    for (int fd : wake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
  }

  // The terminal is raw: from now on resizes wake the input, and the first
  // frame goes to the alternate screen.
  void takeScreen() {
    gWakeWrite = wake[1];
    writeAll(out, enter);
  }

  void drainWake() {
    char buf[64];
    while (::read(wake[0], buf, sizeof buf) > 0) {
    }
  }

  // Reads what the terminal sent within timeoutMs; false on timeout.
  bool readBytes(int timeoutMs) {
    pollfd fds[2] = {{in, POLLIN, 0}, {wake[0], POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n < 0) return false;  // EINTR: the caller looks at the resize flag
    if (fds[1].revents & POLLIN) drainWake();
    if (n == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
    char buf[256];
    ssize_t got = ::read(in, buf, sizeof buf);
    if (got > 0) {
      deadReads = 0;
      if (!tooSmall) decoder.feed(buf, static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // End of input or a hung-up line: answer with Esc so every screen
    // leaves the way it does for the operator, then give up.
    if (++deadReads > kDeadInputEscapes) {
      restoreTerminal();
      std::_Exit(1);
    }
    decoder.feed("\x1b\x1b", 2);
    decoder.expire();
    return true;
  }
};

std::unique_ptr<TerminalBackend> TerminalBackend::open(const TerminalOptions& options,
                                                       std::string* why) {
  auto fail = [&](std::string msg) -> std::unique_ptr<TerminalBackend> {
    if (why) *why = std::move(msg);
    return nullptr;
  };
  int cols = 0, rows = 0;
  if (std::string msg = terminalRefusal(&cols, &rows); !msg.empty()) return fail(msg);
  int err = 0;
  const bool haveInfo = setupterm(nullptr, 1, &err) == 0;
  if (std::string msg = addressingRefusal(haveInfo); !msg.empty()) return fail(msg);
  TerminalTraits traits = describeTerminal(options, haveInfo);

  auto impl = std::make_unique<Impl>(std::move(traits.input));
  impl->rows = impl->shown = rows;
  impl->mono = traits.mono;
  impl->style = traits.style;
  impl->last.reset(rows);
  impl->enter = traits.enter;
  impl->leave = traits.leave;
  if (!impl->openWake()) return fail("Korvelan cannot set up its terminal input.");

  termios saved{};
  if (tcgetattr(0, &saved) != 0) return fail("Korvelan cannot read the terminal settings.");
  prepareGiveBack(saved, traits.style, traits.leave);
  installHandlers();
  impl->raw = rawSettings(saved);
  if (!enterRawMode(impl->raw)) return fail("Korvelan cannot set the terminal to raw mode.");
  impl->takeScreen();
  return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(impl)));
}

std::unique_ptr<TerminalBackend> TerminalBackend::openOrExit(const TerminalOptions& options) {
  std::string why;
  auto t = open(options, &why);
  if (!t) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  }
  return t;
}

TerminalBackend::TerminalBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalBackend::~TerminalBackend() { finish(); }

int TerminalBackend::rows() const { return impl_->shown; }
bool TerminalBackend::wantsMono() const { return impl_->mono; }

void TerminalBackend::present(const CellScreen& screen) {
  Impl& m = *impl_;
  if (m.finished) return;
  if (takeContinued()) m.resume();
  if (gResized) m.checkSize();
  std::string bytes = std::move(m.pendingBell);
  m.pendingBell.clear();
  // Mono mapping switched on after start (switch m) drops the colours too;
  // the terminal's attribute state then means something else: repaint.
  const bool colour = !m.mono && !screen.mono();
  bool repaint = !m.haveLast || m.last.rows() != screen.rows();
  if (colour != m.style.colour) {
    m.style.colour = colour;
    m.state = TermState{};
    repaint = true;
  }
  if (!m.tooSmall) bytes += renderFrame(repaint ? nullptr : &m.last, screen, m.state, m.style);
  m.last = screen;
  m.haveLast = true;
  if (!bytes.empty()) writeAll(m.out, bytes);
}

std::optional<uint16_t> TerminalBackend::readKey(int timeoutMs) {
  Impl& m = *impl_;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    if (takeContinued()) m.resume();
    if (gResized) {
      const int before = m.shown;
      m.checkSize();
      // No key: the caller's screen takes the new height and is shown.
      if (m.shown != before && !m.tooSmall) return std::nullopt;
    }
    if (!m.tooSmall)
      if (auto k = m.decoder.next()) return k;
    if (m.decoder.pending()) {
      // Part of a sequence came: wait briefly for the rest, else take it as it is.
      if (!m.readBytes(kEscapeWaitMs) && !gResized) m.decoder.expire();
      continue;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    if (m.readBytes(wait) || gResized) continue;
    if (timeoutMs >= 0 && Clock::now() >= deadline) return std::nullopt;
  }
}

std::optional<uint16_t> TerminalBackend::pollKey() { return readKey(0); }

void TerminalBackend::beep() { impl_->pendingBell += '\a'; }

MouseAt TerminalBackend::lastMouse() const { return impl_->decoder.lastMouse(); }

void TerminalBackend::finish() {
  Impl& m = *impl_;
  if (m.finished) return;
  m.finished = true;
  if (!m.pendingBell.empty()) writeAll(m.out, m.pendingBell);
  restoreTerminal();
}

}  // namespace scr
