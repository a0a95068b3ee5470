// The shipped help file answers every help category the program asks for,
// and every cross-reference in it leads somewhere.
#include <gtest/gtest.h>

#include "app/help_file.h"

TEST(HelpContent, EveryCategoryAndCrossReferenceResolves) {
  HelpFile file;
  ASSERT_TRUE(file.load(KV_SOURCE_DIR "/app/KORVELAN.HLP"));
  ASSERT_TRUE(file.signatureOk());
  const uint16_t asked[] = {1,    2,    3,    4,    10,   12,   120,  121, 122, 1200, 1201,
                            1202, 1203, 1204, 1205, 1210, 101,  102,  103, 104, 105,  106,
                            112,  110,  111,  113,  114,  115};
  for (uint16_t category : asked) {
    SCOPED_TRACE(category);
    auto at = file.find(category);
    ASSERT_TRUE(at.has_value());
    for (int pages = 0; at && pages < 20; ++pages) {
      HelpPage page = file.page(*at);
      EXPECT_FALSE(page.lines.empty());
      EXPECT_LE(page.lines.size(), 17u);  // one window of text
      for (const std::string& line : page.lines) EXPECT_LE(line.size(), 62u) << line;
      for (const HelpLink& link : page.links) EXPECT_TRUE(file.find(link.name)) << link.name;
      at = page.next;
    }
  }
}
