/*
 * Runs PARSESWITCHES over a table of command lines and compares the bios, snow and mono flags it
 * returns with those each row expects.
 */
#include "app/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<const char*> args;
  bool bios, snow, mono;
};

}  // namespace

TEST(Switches, GroupsLettersAndCase) {
  // Letters count only in a word that begins with - or /, in either case, and unknown ones are
  // passed over. In the row with x-m and --b the first word gives nothing, while the second sets
  // bios despite its doubled dash.
  const Case cases[] = {
      {{}, false, false, false},
      {{"-BM"}, true, false, true},
      {{"-bm"}, true, false, true},
      {{"/B", "/M"}, true, false, true},
      {{"-b", "-m"}, true, false, true},
      {{"/c"}, false, true, false},
      {{"-Cbq"}, true, true, false},
      {{"x"}, false, false, false},
      {{"bm"}, false, false, false},
      {{"-q"}, false, false, false},
      {{"-"}, false, false, false},
      {{"/"}, false, false, false},
      {{"x-m", "--b"}, true, false, false},
      {{"-m/b"}, true, false, true},
      {{""}, false, false, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    SCOPED_TRACE(shown);
    DisplaySwitches sw = PARSESWITCHES(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(sw.bios, c.bios);
    EXPECT_EQ(sw.snow, c.snow);
    EXPECT_EQ(sw.mono, c.mono);
  }
}
