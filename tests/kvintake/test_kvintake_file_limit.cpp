// kvintake under a file-size limit (ulimit -f): the write past it fails
// with the database layer's message and exit code 1; the signal the system
// sends for it (SIGXFSZ, fatal by default) does not end the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

TEST(KvintakeFileLimit, WritePastTheLimitIsAnErrorNotASignal) {
  kvtest::TempDir dir;
  for (int i = 1; i <= 6; ++i)
    kvtest::writeFile("1-" + std::to_string(i) + ".nws",
                      "Title " + std::to_string(i) + "\n1\nD\n" + std::string(300, 'x') + "\n");
  const std::string bin = std::string(KV_BIN_DIR) + "/kvintake";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(".kv_out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 2);
    // The signal as a shell leaves it, whatever the test runner did.
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit lim{4 * 512, 4 * 512};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::execl(bin.c_str(), "kvintake", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const kvtest::Bytes b = kvtest::readFile(".kv_out");
  const std::string out(b.begin(), b.end());
  // "kvintake: <what failed> TFile Error <code>" on standard error, the
  // same line in database.err, then what it means.
  const auto at = out.find(" TFile Error ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(out.rfind("kvintake: ", 0), 0u) << out;
  EXPECT_GT(std::stoi(out.substr(at + 13)), 0) << out;
  const std::string line = out.substr(10, out.find('\n') - 10);
  const kvtest::Bytes log = kvtest::readFile("database.err");
  EXPECT_EQ(std::string(log.begin(), log.end()), line + "\r\n");
  EXPECT_NE(out.find("File too large"), std::string::npos) << out;
}

}  // namespace
