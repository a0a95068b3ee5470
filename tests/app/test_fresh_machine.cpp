// What make test does first on a machine that lacks packages (.ci/deps):
// install them when it may, else stop at once with the one line to run.
// The system's dpkg-query, id, sudo and apt-get are replaced by stand-ins
// that answer as such a machine would and note how they were called.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

void script(const std::string& path, const std::string& body) {
  kvtest::writeFile(path, "#!/bin/sh\n" + body);
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

std::string text(const std::string& path) {
  const kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

TEST(FreshMachine, MissingPackagesAreInstalledOrNamed) {
  struct Case {
    const char* what;      // "build" or "test"
    const char* missing;   // packages dpkg-query does not know, blank-separated
    const char* uid;       // what id -u says
    bool sudoWorks;        // sudo -n true succeeds
    int code;
    std::string apt;       // how apt-get was called ("" not at all)
    std::string err;       // standard error holds it
  };
  const Case cases[] = {
      {"test", "", "1000", false, 0, "", ""},
      {"test", "python3-pyte python3-dbf", "0", false, 0,
       "update -qq\ninstall -y -qq python3-dbf python3-pyte\n", ""},
      {"test", "python3-pyte", "1000", true, 0, "sudo update -qq\nsudo install -y -qq python3-pyte\n",
       ""},
      {"test", "python3-pyte tmux", "1000", false, 1, "",
       "  apt-get install -y tmux python3-pyte\n"},
      {"build", "python3-pyte", "1000", false, 0, "", ""},
      {"build", "cmake python3-pyte", "0", false, 1, "", "  apt-get install -y cmake\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " missing [" + c.missing + "] uid " + c.uid);
    kvtest::TempDir dir;
    ASSERT_EQ(::mkdir("bin", 0755), 0);
    const std::string log = dir.file("apt.log");
    // The package is the last argument.
    script("bin/dpkg-query", "for a; do pkg=$a; done\nfor p in " + std::string(c.missing) +
                                 "; do [ \"$p\" = \"$pkg\" ] && exit 1; done\n"
                                 "printf 'install ok installed'\n");
    script("bin/id", std::string("echo ") + c.uid + "\n");
    script("bin/sudo", std::string("if [ \"$1\" = -n ]; then ") + (c.sudoWorks ? "exit 0" : "exit 1") +
                           "; fi\nshift\necho sudo \"$@\" >> " + kvtest::shellQuote(log) + "\n");
    script("bin/apt-get", "echo \"$@\" >> " + kvtest::shellQuote(log) + "\n");
    const kvtest::RunResult r = kvtest::runCommand(
        "PATH=" + kvtest::shellQuote(dir.file("bin")) + ":/usr/bin:/bin " +
        kvtest::shellQuote(std::string(KV_SOURCE_DIR) + "/.ci/deps") + " " + c.what);
    EXPECT_EQ(r.code, c.code) << r.err;
    // sudo's stand-in notes "sudo update ..." for "sudo apt-get update ...".
    EXPECT_EQ(text(log), c.apt);
    if (c.err.empty()) {
      EXPECT_EQ(r.err.find("apt-get install"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
}

}  // namespace
