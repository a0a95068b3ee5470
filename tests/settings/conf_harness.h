// Shared by the conference tests: a headless screen run driven by steps, and
// direct access to the conference table for setting up and checking.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/conf_rec.h"
#include "settings/conf_table.h"

namespace kvconf {

namespace key = scr::key;

// Runs `body` on a started headless screen. Each time the body waits for a
// key and none is left, the next step runs: it may look at the screen and
// must add the keys that go on. Running out of steps fails the test.
class HeadlessRun {
 public:
  using Step = std::function<void(scr::HeadlessBackend&)>;

  explicit HeadlessRun(int rows = 25) : be_(rows) {}

  void step(Step s) { steps_.push_back(std::move(s)); }
  // A step that only sends keys.
  void keys(std::vector<uint16_t> ks) {
    steps_.push_back([ks](scr::HeadlessBackend& b) {
      for (auto k : ks) b.addKey(k);
    });
  }
  void text(const std::string& t) {
    steps_.push_back([t](scr::HeadlessBackend& b) { b.type(t); });
  }

  void run(const std::function<void()>& body) {
    ASSERT_EQ(scr::start(be_), 0);
    be_.setIdle([this](scr::HeadlessBackend& b) {
      // Steps that add no keys (only look) pass on to the next one.
      while (next_ < steps_.size() && b.pendingKeys() == 0) steps_[next_++](b);
    });
    EXPECT_NO_THROW(body());
    EXPECT_EQ(next_, steps_.size()) << "steps left unused";
    scr::end();
  }

  scr::HeadlessBackend& backend() { return be_; }

 private:
  scr::HeadlessBackend be_;
  std::vector<Step> steps_;
  size_t next_ = 0;
};

inline std::string screenText(const scr::HeadlessBackend& b) {
  std::string all;
  for (int r = 0; r < b.shown().rows(); ++r) all += b.rowText(r) + "\n";
  return all;
}

inline bool shows(const scr::HeadlessBackend& b, const std::string& text) {
  return screenText(b).find(text) != std::string::npos;
}

// Text of `width` cells at an absolute screen position.
inline std::string cells(const scr::HeadlessBackend& b, int row, int col, int width) {
  return b.rowText(row).substr(static_cast<size_t>(col), static_cast<size_t>(width));
}

// The conference screen's fields on the screen (window at row 4, column 5,
// so inside positions start at row 5, column 6).
struct FieldAt {
  int row, col, width;
};
inline constexpr FieldAt kNrAt{5, 21, 4}, kNameAt{5, 42, 29}, kSysopAt{6, 21, 29},
    kSeqAt{6, 64, 4}, kPathAt{7, 21, 50}, kFormatAt{8, 21, 1}, kAnsiAt{8, 42, 8},
    kAsciiAt{8, 64, 8};

inline std::string field(const scr::HeadlessBackend& b, FieldAt f) {
  return cells(b, f.row, f.col, f.width);
}

inline std::string padded(const std::string& s, size_t width) {
  return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

// "C12" and the like, without the string concatenation g++ 12 warns about.
inline std::string label(const char* prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
  return buf;
}

inline ConfRec makeConf(int nr, const std::string& name, const std::string& path = "",
                        const std::string& format = "1") {
  ConfRec r {};
  CONFKEY(nr, r.Conf_Nr);
  std::snprintf(r.Conf_Nm, sizeof r.Conf_Nm, "%s", name.c_str());
  std::snprintf(r.Sysop, sizeof r.Sysop, "Host %d", nr);
  std::snprintf(r.Path, sizeof r.Path, "%s", path.c_str());
  std::snprintf(r.ANSI_Nm, sizeof r.ANSI_Nm, "NEWS%u", static_cast<unsigned>(nr) % 10000u);
  std::snprintf(r.ASCII_Nm, sizeof r.ASCII_Nm, "ASC%u", static_cast<unsigned>(nr) % 10000u);
  std::strcpy(r.Seqnc, "   1");
  std::snprintf(r.Format, sizeof r.Format, "%s", format.c_str());
  return r;
}

// The end-to-end tests' sample conference: "Harbour News", number nr,
// bulletins HNEWSA / HNEWS in path, no host of its own.
inline ConfRec harbourNews(int nr, const char* path, const char* seqnc = "   1") {
  ConfRec r{};
  CONFKEY(nr, r.Conf_Nr);
  std::strcpy(r.Conf_Nm, "Harbour News");
  std::snprintf(r.Path, sizeof r.Path, "%s", path);
  std::strcpy(r.ANSI_Nm, "HNEWSA");
  std::strcpy(r.ASCII_Nm, "HNEWS");
  std::snprintf(r.Seqnc, sizeof r.Seqnc, "%s", seqnc);
  r.Format[0] = '1';
  return r;
}

// Stores conferences straight through the database layer (creating the
// files when missing); returns their record numbers.
inline std::vector<int32_t> addConfs(const std::vector<ConfRec>& recs) {
  std::vector<int32_t> nums;
  ConfFiles f = OPENCONFCREATE();
  for (const auto& r : recs) {
    int32_t n = TFDNEWREC(f.dbf);
    EXPECT_GT(n, 0);
    char k[CONF_KEYLEN + 1];
    std::memcpy(k, r.Conf_Nr, sizeof k);
    EXPECT_EQ(TFIPUTKEY(f.ndx, k, n), 0);
    ConfRec copy = r;
    EXPECT_EQ(TFDWRITE(f.dbf, n, &copy, TF_LIVE), 0);
    nums.push_back(n);
  }
  CLOSECONF(f);
  return nums;
}

inline std::string trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Stored {
  std::string key;  // as the index holds it
  int32_t recno;
  ConfRec rec;
};

// Every conference the index leads to, in index order, read from the table.
inline std::vector<Stored> storedConfs() {
  std::vector<Stored> out;
  ConfFiles f;
  if (!OPENCONF(f)) {
    ADD_FAILURE() << "conference table does not open";
    return out;
  }
  char k[CONF_KEYLEN + 1] = {};
  for (int32_t n = TFIFIRST(f.ndx, k); n > 0; n = TFINEXT(f.ndx, k)) {
    Stored s{std::string(k, CONF_KEYLEN), n, {}};
    ConfRec raw {};
    EXPECT_EQ(TFDREAD(f.dbf, n, &raw), 0) << "index leads to a deleted record " << n;
    // As the screen sees it: trailing blanks off.
    TFDREC2FORM(f.dbf, reinterpret_cast<char*>(&s.rec), &raw, sizeof s.rec);
    out.push_back(s);
  }
  CLOSECONF(f);
  return out;
}

inline std::vector<std::string> storedKeys() {
  std::vector<std::string> keys;
  for (const auto& s : storedConfs()) keys.push_back(s.key);
  return keys;
}

}  // namespace kvconf
