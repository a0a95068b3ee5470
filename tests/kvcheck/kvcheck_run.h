// Running the real kvcheck, and boards of news items and conferences made
// through the database layer for it to check.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "news/news_table.h"
#include "settings/conf_rec.h"
#include "support/file_bytes.h"

namespace kvctest {

struct Run {
  int code = -1;
  std::string out, err;
};

// Runs kvcheck with these arguments in the current directory; env entries
// ("NAME=value", or "NAME" to remove it) change its environment;
// fileLimit > 0 caps the size of the files it writes (ulimit -f).
inline Run runKvcheck(const std::vector<std::string>& args = {},
                      const std::vector<std::string>& env = {}, rlim_t fileLimit = 0) {
  const std::string bin = std::string(KV_BIN_DIR) + "/kvcheck";
  char outName[] = "/tmp/kvcheck_out.XXXXXX";
  char errName[] = "/tmp/kvcheck_err.XXXXXX";
  const int out = ::mkstemp(outName);
  const int err = ::mkstemp(errName);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (fileLimit > 0) {
      ::signal(SIGXFSZ, SIG_DFL);
      const rlimit lim{fileLimit, fileLimit};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ::unsetenv("KORVELAN_DIR");
    for (const std::string& e : env) {
      const auto eq = e.find('=');
      if (eq == std::string::npos)
        ::unsetenv(e.c_str());
      else
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>("kvcheck")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  Run r;
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const kvtest::Bytes o = kvtest::readFile(outName);
  const kvtest::Bytes e = kvtest::readFile(errName);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
  ::close(out);
  ::close(err);
  ::unlink(outName);
  ::unlink(errName);
  return r;
}

inline bool hasLine(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// A news table of conference 1, items 1..n in records 1..n, each with the
// text "Text of item i", stored as Create stores them.
inline void makeNews(int n) {
  NewsTable news;
  ASSERT_EQ(CREATENEWSTEXT(news, [](const char* m) { FAIL() << m; }), 0);
  for (int i = 1; i <= n; ++i) {
    NewsRecT r{};
    NUMTEXT4(1, r.ConfNr);
    NUMTEXT4(i, r.SeqNr);
    std::snprintf(r.Title, sizeof r.Title, "Item %d", i);
    std::strcpy(r.FmtDate, "December 3, 1988");
    std::strcpy(r.Time, "4:30 PM");
    const std::string text = "Text of item " + std::to_string(i) + "\n\x1a";
    int32_t block = 0;
    ASSERT_EQ(TFDMEMOWRITE(news.dbf, &block, text.c_str()), 0);
    r.Memo = block;
    const int32_t recno = TFDNEWREC(news.dbf);
    ASSERT_EQ(recno, i);
    ASSERT_EQ(TFDWRITE(news.dbf, recno, &r, TF_LIVE), 0);
    char key[NEWS_KEYLEN + 1];
    NEWSKEY(r.ConfNr, r.SeqNr, key);
    ASSERT_EQ(TFIPUTKEY(news.ndx, key, recno), 0);
  }
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
}

// The key of news item i of conference 1.
inline std::string newsKey(int i) {
  char conf[5], seq[5], key[NEWS_KEYLEN + 1];
  NUMTEXT4(1, conf);
  NUMTEXT4(i, seq);
  NEWSKEY(conf, seq, key);
  return key;
}

// A conference table of conferences 1..n, as the conference screen saves them.
inline void makeConferences(int n) {
  ASSERT_EQ(TFDCREATE(CONF_TABLE, CONF_NFIELDS, ConfFields), 0);
  ASSERT_EQ(TFICREATE(CONF_TABLE, CONF_KEYLEN, 'C', 0, CONF_KEYEXPR), 0);
  const int16_t dbf = TFDOPEN(CONF_TABLE);
  const int16_t ndx = TFIOPEN(CONF_TABLE);
  ASSERT_GT(dbf, 0);
  ASSERT_GT(ndx, 0);
  for (int i = 1; i <= n; ++i) {
    ConfRec c{};
    const std::string nr = std::to_string(i);
    std::snprintf(c.Conf_Nr, sizeof c.Conf_Nr, "%4s", nr.c_str());
    std::snprintf(c.Conf_Nm, sizeof c.Conf_Nm, "Conference %d", i);
    std::strcpy(c.Seqnc, "   1");
    std::strcpy(c.Format, "1");
    const int32_t recno = TFDNEWREC(dbf);
    ASSERT_EQ(TFIPUTKEY(ndx, c.Conf_Nr, recno), 0);
    ASSERT_EQ(TFDWRITE(dbf, recno, &c, TF_LIVE), 0);
  }
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
}

// Numbers and blocks of a file's bytes.
inline int32_t le32(const kvtest::Bytes& b, std::size_t at) {
  return static_cast<int32_t>(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 |
                              uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24);
}
inline void put32(kvtest::Bytes& b, std::size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + std::size_t(i)) = static_cast<uint8_t>(uint32_t(v) >> (8 * i));
}
// Byte offset of entry i (from 1) of an index block, entries of keyLen + 9.
inline std::size_t entryAt(int32_t block, int i, int keyLen) {
  return 512 * std::size_t(block) + 4 + std::size_t(i - 1) * std::size_t(keyLen + 9);
}

}  // namespace kvctest
