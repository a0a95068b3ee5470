// The layers as the tree keeps them: every #include of a source folder goes
// down the folder edges below, and the programs without a screen carry no
// screen code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Folder -> folders its files may include from. The screen-free programs
// take only the table definitions from the screens' folders (kScreenFree).
const std::map<std::string, std::set<std::string>> kEdges = {
    {"text", {"text"}},
    {"os", {"os"}},
    {"db", {"db", "os", "text"}},
    {"screen/platform", {"screen/platform", "text"}},
    {"screen/core", {"screen/core", "screen/platform", "text"}},
    {"screen/widgets", {"screen/widgets", "screen/core", "screen/platform", "text"}},
    {"look", {"look", "screen/core"}},
    {"settings",
     {"settings", "look", "screen/widgets", "screen/core", "screen/platform", "db", "os", "text"}},
    {"news",
     {"news", "settings", "look", "screen/widgets", "screen/core", "screen/platform", "db",
      "os", "text"}},
    // The bulletins and the web files are written without a screen.
    {"export/layouts", {"export/layouts", "news", "settings", "db", "os", "text"}},
    {"export/web", {"export/web", "export/layouts", "news", "settings", "db", "os", "text"}},
    {"export/view",
     {"export/view", "export/layouts", "news", "settings", "look", "screen/widgets",
      "screen/core", "screen/platform", "db", "os", "text"}},
    {"export/run",
     {"export/run", "export/web", "export/layouts", "news", "settings", "look",
      "screen/widgets", "screen/core", "screen/platform", "db", "os", "text"}},
    {"app",
     {"app", "export/run", "export/view", "export/web", "export/layouts", "news", "settings",
      "look", "screen/widgets", "screen/core", "screen/platform", "db", "os", "text"}},
    {"kvintake", {"kvintake", "db", "os", "text"}},
    {"kvcheck", {"kvcheck", "db", "os", "text"}},
};
const std::set<std::string> kScreenFree = {"news/news_table.h", "news/date_time_text.h",
                                           "settings/conf_rec.h", "settings/options.h"};

// Folders whose files may include these headers although kEdges does not
// name their folder.
bool screenFreeProgram(const std::string& folder) {
  return folder == "kvintake" || folder == "kvcheck";
}

TEST(Layers, IncludesGoDownTheFolderEdges) {
  const fs::path root = KV_SOURCE_DIR;
  const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
  int files = 0;
  for (const auto& [folder, allowed] : kEdges) {
    ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string header = m[1];
        const std::string from = fs::path(header).parent_path().string();
        const bool ok = allowed.count(from) ||
                        (screenFreeProgram(folder) && kScreenFree.count(header));
        EXPECT_TRUE(ok) << folder << "/" << entry.path().filename().string() << ":" << n
                        << " includes " << header;
      }
    }
  }
  EXPECT_GT(files, 100) << "the source folders were not found";
  // Every folder with sources is in the table, so that a new one is placed.
  auto holdsSources = [](const fs::path& dir) {
    for (const auto& f : fs::directory_iterator(dir)) {
      const std::string ext = f.path().extension().string();
      if (ext == ".cpp" || ext == ".h") return true;
    }
    return false;
  };
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name[0] == '.' || name == "build" || name == "tests" ||
        name == "bench" || name == "fuzz")
      continue;
    // A folder of layers (screen/, export/) holds its sources in sub-folders.
    for (const auto& sub : fs::directory_iterator(entry.path())) {
      if (!sub.is_directory() || !holdsSources(sub.path())) continue;
      const std::string inner = name + "/" + sub.path().filename().string();
      EXPECT_TRUE(kEdges.count(inner)) << "a source folder without its edges: " << inner;
    }
    if (!holdsSources(entry.path())) continue;
    EXPECT_TRUE(kEdges.count(name)) << "a source folder without its edges: " << name;
  }
}

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Neither the terminal library nor the screen layer is linked in, so that
// these programs run from cron and over ssh without a terminal description.
TEST(Layers, ScreenFreeProgramsCarryNoScreenCode) {
  const struct {
    const char* program;
    const char* ownSymbol;  // proves that nm read the symbols
  } programs[] = {{"kvcheck", "CHECKTABLE"}, {"kvintake", "PROCFILE"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    const std::string bin = std::string(KV_BIN_DIR) + "/" + p.program;
    const std::string libs = commandOutput("ldd '" + bin + "' 2>&1");
    ASSERT_NE(libs.find("libc.so"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("tinfo"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("curses"), std::string::npos) << libs;
    const std::string symbols = commandOutput("nm -C '" + bin + "' 2>&1");
    ASSERT_NE(symbols.find(p.ownSymbol), std::string::npos) << "nm found no symbols";
    EXPECT_EQ(symbols.find("scr::"), std::string::npos);
    EXPECT_EQ(symbols.find("DBFATAL"), std::string::npos);
  }
}

}  // namespace
