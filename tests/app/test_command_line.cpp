#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options of their own take their argument with them, so it is never
// read as a switch group ("-d /m" is a directory, not mono); every other
// argument beginning with "-" or "/" stays a DOS switch group.
TEST(CommandLine, OwnOptionsBesideTheSwitchGroups) {
  struct Case {
    std::vector<const char*> args;
    std::string dataDir;
    std::vector<std::string> exports;
    bool help, version, mono;
    std::string error;  // beginning of it
  };
  const Case cases[] = {
      {{}, "", {}, false, false, false, ""},
      {{"-d", "/m"}, "/m", {}, false, false, false, ""},
      {{"-m", "-d", "data", "/B"}, "data", {}, false, false, true, ""},
      {{"-dm"}, "", {}, false, false, true, ""},  // a group: d means nothing
      {{"--export", "7"}, "", {"7"}, false, false, false, ""},
      {{"--export=0007", "--export", "ALL"}, "", {"7", "all"}, false, false, false, ""},
      {{"--export", "0"}, "", {"0"}, false, false, false, ""},
      {{"--export", "-m"}, "", {}, false, false, false, "--export needs"},
      {{"--export"}, "", {}, false, false, false, "--export needs"},
      {{"--export="}, "", {}, false, false, false, "--export needs"},
      {{"--export", "10000"}, "", {}, false, false, false, "--export needs"},
      {{"--export", "+7"}, "", {}, false, false, false, "--export needs"},
      {{"-d"}, "", {}, false, false, false, "-d needs"},
      {{"-d", ""}, "", {}, false, false, false, "-d needs"},
      {{"--help", "-m"}, "", {}, true, false, true, ""},
      {{"--version"}, "", {}, false, true, false, ""},
      // A long option it does not know, and a word that is no switch group,
      // are named: a typo never opens the screen.
      {{"--exports", "1"}, "", {}, false, false, false, "unknown option --exports"},
      {{"--helpm"}, "", {}, false, false, false, "unknown option --helpm"},
      {{"--export", "1", "2"}, "", {"1"}, false, false, false, "unexpected argument 2"},
      {{"-m", "news"}, "", {}, false, false, true, "unexpected argument news"},
      {{"-q", "/x", "-"}, "", {}, false, false, false, ""},  // groups, unknown letters ignored
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    SCOPED_TRACE(shown);
    const CommandLine cl = PARSECOMMANDLINE(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(cl.dataDir, c.dataDir);
    EXPECT_EQ(cl.exports, c.exports);
    EXPECT_EQ(cl.help, c.help);
    EXPECT_EQ(cl.version, c.version);
    EXPECT_EQ(cl.switches.mono, c.mono);
    EXPECT_EQ(cl.error.rfind(c.error, 0), 0u) << cl.error;
    EXPECT_EQ(cl.error.empty(), c.error.empty()) << cl.error;
    EXPECT_FALSE(cl.noMouse);
  }
}

TEST(CommandLine, NoMouse) {
  const char* args[] = {"-m", "--no-mouse"};
  const CommandLine cl = PARSECOMMANDLINE(2, args);
  EXPECT_TRUE(cl.noMouse);
  EXPECT_TRUE(cl.switches.mono);
  EXPECT_EQ(cl.error, "");
  const char* typo[] = {"--no-mice"};
  EXPECT_EQ(PARSECOMMANDLINE(1, typo).error, "unknown option --no-mice");
}

}  // namespace
