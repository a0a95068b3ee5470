/*
 * Checks how NAMENUMBER turns the characters from one pointer up to another into a number
 * right-justified in four columns and closed by a NUL.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvintake/procfile.h"

namespace {

std::string numberOf(const char* part) {
  char out[5];
  // A byte that NAMENUMBER leaves unwritten stays '#' and fails a comparison.
  std::memset(out, '#', sizeof out);
  NAMENUMBER(part, part + std::strlen(part), out);
  EXPECT_EQ(out[4], '\0');
  return out;
}

TEST(NameNumber, ReadAndRightJustified) {
  // Leading zeros go before the cut to four characters, and a minus sign takes one of the four:
  // -12345 gives -123.
  const struct {
    const char* part;
    const char* want;
  } cases[] = {
      {"7", "   7"},     {"12", "  12"},   {"0007", "   7"}, {"010", "  10"},
      {"9999", "9999"},  {"12345", "1234"}, {"0", "   0"},  {"", "   0"},
      {"abc", "   0"},   {"3x", "   3"},   {"  5", "   5"}, {"+8", "   8"},
      {"-3", "  -3"},    {"-0", "   0"},   {"-", "   0"},   {"--3", "   0"},
      {"-12345", "-123"}, {"000000000000000000000042", "  42"},
      {"99999999999999999999", "9999"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberOf(c.part), c.want) << '"' << c.part << '"';
}

TEST(NameNumber, StopsAtTheGivenEnd) {
  const char* name = "12-34.nws";
  char out[5];
  NAMENUMBER(name, name + 2, out);
  EXPECT_STREQ(out, "  12");
  NAMENUMBER(name + 3, name + 5, out);
  EXPECT_STREQ(out, "  34");
}

}  // namespace
