/*
 * Works out which news limit applies to one conference, reading the limits file afresh on each
 * call. Lines meant for other conferences are checked too, and the first bad one ends the call
 * with false and an error text. The board's limit and the conference's own are gathered apart and
 * chosen between only after the last line, so either may come first in the file.
 */
#include "settings/news_limit.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "db/tfile.h"
#include "os/file.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A whole positive decimal number below 100000, else -1.
int number(const std::string& s) {
  // Five digits at most keep n from overflowing. Leading zeros pass ("007" gives 7), and "0" gives
  // 0 rather than -1, so callers test for at least 1 themselves.
  if (s.empty() || s.size() > 5) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string lineError(const std::string& file, int line, const std::string& what) {
  std::string e = file;
  e.append(" line ").append(std::to_string(line)).append(": ").append(what);
  return e.append("; mend or remove it");
}

}  // namespace

bool NEWSLIMITFOR(int conf, NewsLimit& limit, std::string& error) {
  // Set again only after the last line, so a false return leaves kind All, never a half-read
  // limit.
  limit = NewsLimit{};
  const std::string name = TFLFINDNAME(NewsLimitFileName);
  if (name.empty()) return true;
  // A fifo or a device under the name would hang the read or never end it:
  // opened without waiting, and looked at on the file opened.
  const os::Fd fd = os::open(name.c_str(), O_RDONLY | O_NONBLOCK);
  if (!fd) {
    error = "Cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (os::stat(fd.get(), st) == 0 && !S_ISREG(st.st_mode)) {
    error = "Cannot read " + name + ": not a regular file; remove it and write the limits again";
    return false;
  }
  std::string all;
  if (!os::readToEnd(fd.get(), all, all.max_size())) {
    error = "Cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  std::istringstream in(all);
  NewsLimit board, own;
  bool hasOwn = false;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Splitting has dropped leading blanks, so an indented "#" line is skipped as well.
    if (w.empty() || w[0][0] == '#') continue;
    const std::string who = lower(w[0]);
    const int number_ = number(w[0]);
    if (who != "all" && (number_ < 1 || number_ > 9999)) {
      std::string what = "\"";
      what.append(w[0], 0, 8).append("\" is no conference or all");
      error = lineError(name, n, what);
      return false;
    }
    NewsLimit l;
    const std::string kind = w.size() > 1 ? lower(w[1]) : "";
    if (kind == "off" && w.size() == 2) {
      l.kind = NewsLimit::All;
    } else if ((kind == "n" || kind == "d") && w.size() == 3 && number(w[2]) >= 1) {
      l.kind = kind == "n" ? NewsLimit::Newest : NewsLimit::Days;
      l.count = number(w[2]);
    } else {
      error = lineError(name, n, "not N count, D days or off");
      return false;
    }
    if (who == "all") {
      board = l;
    } else if (number_ == conf) {
      own = l;
      // An own "off" equals the default limit, so only this flag tells it from having no line:
      // after "all N 20" and "9 off", conference 9 gets All and conference 8 the newest 20.
      hasOwn = true;
    }
  }
  limit = hasOwn ? own : board;
  return true;
}
