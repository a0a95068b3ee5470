// Texts beyond ASCII through the real programs: typed in the editor on a
// UTF-8 terminal, imported by kvintake from a CP437 file and from a UTF-8
// file; stored, read back by the database layer, by python3-dbfread with
// code page 437, and exported. Every road keeps the CP437 codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/export/export_fixture.h"
#include "news/create_news.h"
#include "screen/platform/key_decoder.h"
#include "screen/platform/keys.h"
#include "settings/conf_pick.h"

namespace kvexport {
namespace {

// One text: as typed on a UTF-8 terminal or written in a UTF-8 file, as a
// CP437 file holds it, and what each road stores. An empty cp437File is a
// text a CP437 file cannot hold; an empty stored text is a line not stored.
struct Text {
  const char* what;
  std::string utf8, cp437File;
  std::string typed, fromCp437, fromUtf8;  // stored, in CP437
  std::string shown;                        // fromUtf8 as dbfread gives it
};

const Text kTexts[] = {
    {"e acute", "Caf\u00e9", "Caf\x82", "Caf\x82", "Caf\x82", "Caf\x82", "Caf\u00e9"},
    {"n tilde", "Espa\u00f1a", "Espa\xA4" "a", "Espa\xA4" "a", "Espa\xA4" "a", "Espa\xA4" "a",
     "Espa\u00f1a"},
    {"u umlaut", "M\u00fcnchen", "M\x81nchen", "M\x81nchen", "M\x81nchen", "M\x81nchen",
     "M\u00fcnchen"},
    {"pound", "\u00a3" "5", "\x9C" "5", "\x9C" "5", "\x9C" "5", "\x9C" "5", "\u00a3" "5"},
    {"plus-minus", "\u00b1" "1h", "\xF1" "1h", "\xF1" "1h", "\xF1" "1h", "\xF1" "1h",
     "\u00b1" "1h"},
    {"box characters", "\u2554\u2550\u2551", "\xC9\xCD\xBA", "\xC9\xCD\xBA", "\xC9\xCD\xBA",
     "\xC9\xCD\xBA", "\u2554\u2550\u2551"},
    // CP437 has no euro sign: a UTF-8 terminal's is typed as "?", as a
    // UTF-8 file's becomes "?".
    {"no CP437 form", "5 \u20ac", "", "5 ?", "", "5 ?", "5 ?"},
};

const char kTitleUtf8[] = "Caf\u00e9 \u00f1\u00fc\u00a3\u00b1 \u2554\u2550\u2551";
const char kTitleCp437[] = "Caf\x82 \xA4\x81\x9C\xF1 \xC9\xCD\xBA";

std::string hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string runOutput(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {};
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return text;
}

class TextSurvives : public ExportBoard {};

TEST_F(TextSurvives, ThroughEveryRoad) {
  ASSERT_EQ(::mkdir("out", 0777), 0);
  addConference(conference(7));

  // The two news files; a 0x1A ends each, whatever follows it.
  std::string cp437 = std::string(kTitleCp437) + "\n1:00\nD\n";
  std::string utf8 = std::string(kTitleUtf8) + "\n1:00\nD\n";
  for (const Text& t : kTexts) {
    if (!t.cp437File.empty()) cp437 += t.cp437File + "\n";
    utf8 += t.utf8 + "\n";
  }
  cp437 += "end\x1A" "after the mark\n";
  utf8 += "end\x1A" "after the mark\n";
  kvtest::writeFile("7-101.nws", cp437);
  kvtest::writeFile("7-102.nws", utf8);
  const std::string kv = "'" KV_BIN_DIR "/kvintake' 2>kv.err";
  ASSERT_EQ(std::system(kv.c_str()), 0);
  EXPECT_EQ(fileText("kv.err"), "kvintake: 7-102.nws: 1 character has no CP437 form\n");

  // The same texts typed on a UTF-8 terminal into Create's editor.
  scr::KeyDecoder decoder;
  std::string typing = std::string(kTitleUtf8) + "\r";
  for (const Text& t : kTexts) typing += t.utf8 + "\r";
  decoder.feed(typing);
  while (auto k = decoder.next()) backend.addKey(*k);
  backend.addKey(scr::key::ctrl('k'));
  backend.addKey(scr::key::ctrl('q'));
  CREATENEWS(7, failOnFatal);

  // What each road stores, in key order: typed (sequence 1), then the
  // CP437 file (101) and the UTF-8 file (102).
  std::string typedText, fromCp437, fromUtf8;
  for (const Text& t : kTexts) {
    typedText += t.typed + "\n";
    if (!t.cp437File.empty()) fromCp437 += t.fromCp437 + "\n";
    fromUtf8 += t.fromUtf8 + "\n";
  }
  fromCp437 += "end";
  fromUtf8 += "end";
  const std::vector<std::string> want = {typedText, fromCp437, fromUtf8};

  // Read back by the layer.
  const int16_t dbf = TFDOPEN(NEWS_TABLE);
  const int16_t ndx = TFIOPEN(NEWS_TABLE);
  ASSERT_GT(dbf, 0);
  ASSERT_GT(ndx, 0);
  std::vector<std::string> titles, texts;
  char key[16] = {};
  for (int32_t r = TFIFIRST(ndx, key); r > 0; r = TFINEXT(ndx, key)) {
    NewsRecT rec{};
    ASSERT_EQ(TFDREAD(dbf, r, &rec), 0);
    std::vector<char> buf(30001);
    ASSERT_EQ(TFDMEMOREAD(dbf, rec.Memo, buf.data()), 0);
    titles.push_back(trimmed(rec.Title));
    texts.emplace_back(buf.data());
  }
  TFICLOSE(ndx);
  TFDCLOSE(dbf);
  ASSERT_EQ(texts.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(titles[i], kTitleCp437);
    EXPECT_EQ(texts[i], want[i]);
  }

  // Read by dbfread with code page 437, in record order: the two files,
  // then the typed item. The stored bytes are the CP437 codes, so it shows
  // the characters as they were written.
  std::string shownUtf8, shownTyped;
  for (const Text& t : kTexts) {
    shownUtf8 += t.shown + "\n";
    shownTyped += t.shown + "\n";
  }
  std::string shownCp437;
  for (const Text& t : kTexts)
    if (!t.cp437File.empty()) shownCp437 += t.shown + "\n";
  const std::string title = hex(kTitleUtf8);
  EXPECT_EQ(runOutput("/usr/bin/python3 " KV_SOURCE_DIR "/tests/export/texts_dbfread.py"),
            title + " " + hex(shownCp437 + "end") + "\n" + title + " " + hex(shownUtf8 + "end") +
                "\n" + title + " " + hex(shownTyped) + "\n");

  // Exported: both bulletins carry the CP437 codes of every text.
  runExport(7, {scr::key::F10});
  for (const char* bulletin : {"out/NEWS", "out/NEWSA"}) {
    SCOPED_TRACE(bulletin);
    const std::string b = fileText(bulletin);
    std::size_t titlesSeen = 0;
    for (std::size_t at = b.find(kTitleCp437); at != std::string::npos; at = b.find(kTitleCp437, at + 1))
      ++titlesSeen;
    EXPECT_EQ(titlesSeen, 3u);
    for (const Text& t : kTexts) {
      SCOPED_TRACE(t.what);
      for (const std::string* s : {&t.typed, &t.fromCp437, &t.fromUtf8}) {
        if (s->empty()) continue;
        EXPECT_NE(b.find(*s), std::string::npos) << hex(*s);
      }
    }
    EXPECT_EQ(b.find("after the mark"), std::string::npos);
    EXPECT_EQ(b.find("\xE2\x82\xAC"), std::string::npos);  // no UTF-8 left anywhere
    EXPECT_EQ(b.find("\xC3\xA9"), std::string::npos);
  }
}

}  // namespace
}  // namespace kvexport
