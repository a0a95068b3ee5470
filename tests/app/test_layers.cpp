// The layers as the tree keeps them: every #include of a source folder goes
// down the folder edges below, and the programs without a screen carry no
// screen code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
const std::set<std::string> kScreenFree = {"news/news_table.h", "news/news_summary.h",
                                           "news/date_time_text.h",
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

// Folders whose files may call the system for file I/O themselves: os/ is
// where those calls are made for everyone else (retried, continued,
// counted); screen/platform reads and writes the terminal.
const std::set<std::string> kSystemCallers = {"os", "screen/platform"};

// The source with comments and string and character literals blanked,
// newlines kept so that offsets still give line numbers.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string codeOnly(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const char next = i + 1 < out.size() ? out[i + 1] : '\0';
    auto blankTo = [&](std::size_t end) {
      for (; i < end && i < out.size(); ++i)
        if (out[i] != '\n') out[i] = ' ';
      --i;
    };
    if (c == '/' && next == '/') {
      blankTo(out.find('\n', i));
    } else if (c == '/' && next == '*') {
      const std::size_t end = out.find("*/", i + 2);
      blankTo(end == std::string::npos ? out.size() : end + 2);
    } else if (c == 'R' && next == '"' && (i == 0 || !isWordChar(out[i - 1]))) {
      const std::size_t open = std::min(out.find('(', i), out.size());
      std::string close(1, ')');
      close.append(out, i + 2, open - i - 2);
      close.push_back('"');
      const std::size_t end = out.find(close, open);
      blankTo(end == std::string::npos ? out.size() : end + close.size());
    } else if (c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < out.size() && out[end] != c && out[end] != '\n') end += out[end] == '\\' ? 2 : 1;
      blankTo(end + 1);
    }
  }
  return out;
}

// How many arguments the call whose '(' is at `open` passes; -1 when its
// ')' is not found.
int argumentCount(const std::string& code, std::size_t open) {
  int depth = 0, commas = 0;
  bool any = false;
  for (std::size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) return any ? commas + 1 : 0;
    } else if (depth == 1 && c == ',') {
      ++commas;
    } else if (depth == 1 && !std::isspace(static_cast<unsigned char>(c))) {
      any = true;
    }
  }
  return -1;
}

// The system's file calls and how many arguments each takes: an unqualified
// call of one of these names with another count is a function of the
// tree's own (a window's write, a menu's open).
const std::map<std::string, std::set<int>> kFileCalls = {
    {"open", {2, 3}},    {"openat", {3, 4}}, {"read", {3}},      {"pread", {4}},
    {"write", {3}},      {"pwrite", {4}},    {"close", {1}},     {"fsync", {1}},
    {"fdatasync", {1}},  {"ftruncate", {2}}, {"lseek", {3}},     {"fstat", {2}},
    {"stat", {2}},       {"lstat", {2}},     {"fstatat", {4}},   {"rename", {2}},
    {"renameat", {4}},   {"link", {2}},      {"linkat", {5}},    {"unlink", {1}},
    {"unlinkat", {3}},   {"mkdir", {2}},     {"mkdirat", {3}},
};

bool inFolders(const std::string& folder, const std::set<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) {
    return folder == f || folder.rfind(f + "/", 0) == 0;
  });
}

TEST(Layers, FileIoGoesThroughOs) {
  const fs::path root = KV_SOURCE_DIR;
  std::string names;
  for (const auto& c : kFileCalls) names += (names.empty() ? "" : "|") + c.first;
  const std::regex call(R"((^|[^\w.:>])(::)?\s*()" + names + R"()\s*\()");
  // Words after which a name and '(' are still a call, not a declaration.
  const std::set<std::string> beforeACall = {"return", "else", "do", "throw", "case",
                                             "co_return", "not", "and", "or"};
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path rel = fs::relative(entry.path(), root);
    const std::string top = rel.begin()->string();
    const std::string ext = entry.path().extension().string();
    if ((ext != ".cpp" && ext != ".h") || top == "tests" || top == "bench" || top == "fuzz" ||
        top == "build" || top[0] == '.')
      continue;
    const std::string folder = rel.parent_path().string();
    if (inFolders(folder, kSystemCallers)) continue;
    ++files;
    std::ifstream in(entry.path());
    const std::string code = codeOnly(std::string(std::istreambuf_iterator<char>(in), {}));
    for (std::sregex_iterator m(code.begin(), code.end(), call), end; m != end; ++m) {
      const std::string name = (*m)[3];
      const std::size_t at = static_cast<std::size_t>(m->position(3));
      const std::size_t paren = static_cast<std::size_t>(m->position(0) + m->length(0)) - 1;
      if (!(*m)[2].matched) {
        // Unqualified: not a declaration (a type word before the name), and
        // passing what the system's call takes.
        std::size_t w = at;
        while (w > 0 && std::isspace(static_cast<unsigned char>(code[w - 1]))) --w;
        std::size_t b = w;
        while (b > 0 && isWordChar(code[b - 1])) --b;
        if (b < w && !beforeACall.count(code.substr(b, w - b))) continue;
        if (!kFileCalls.at(name).count(argumentCount(code, paren))) continue;
      }
      const long line = std::count(code.begin(), code.begin() + static_cast<long>(at), '\n') + 1;
      ADD_FAILURE() << rel.string() << ":" << line << " calls " << name
                    << " itself: file I/O goes through os/ (os/file.h)";
    }
  }
  EXPECT_GT(files, 100) << "the source folders were not found";
}

// The layers as doc/ARCHITECTURE.md states them, so that the page a
// developer reads first cannot drift from the edges above.
std::vector<std::string> docLines() {
  std::ifstream in(fs::path(KV_SOURCE_DIR) / "doc" / "ARCHITECTURE.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cells of the table whose header row starts with `head`, one vector a
// row (the separator row skipped), and the line number of each row.
std::vector<std::pair<int, std::vector<std::string>>> docTable(const std::string& head) {
  const std::vector<std::string> lines = docLines();
  std::vector<std::pair<int, std::vector<std::string>>> rows;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind(head, 0) != 0) ++i;
  for (i += 2; i < lines.size() && !lines[i].empty() && lines[i][0] == '|'; ++i) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t k = 1; k < lines[i].size(); ++k) {
      if (lines[i][k] == '|') {
        cells.push_back(cell);
        cell.clear();
      } else {
        cell += lines[i][k];
      }
    }
    rows.emplace_back(static_cast<int>(i) + 1, cells);
  }
  return rows;
}

// The `quoted` words of a cell.
std::vector<std::string> codeWords(const std::string& cell) {
  std::vector<std::string> words;
  static const std::regex code("`([^`]+)`");
  for (std::sregex_iterator m(cell.begin(), cell.end(), code), end; m != end; ++m)
    words.push_back((*m)[1]);
  return words;
}

TEST(Layers, ArchitectureStatesTheFolderEdges) {
  const auto rows = docTable("| folder | may include |");
  ASSERT_FALSE(rows.empty()) << "doc/ARCHITECTURE.md has no table '| folder | may include |'";
  std::set<std::string> stated;
  for (const auto& [line, cells] : rows) {
    ASSERT_GE(cells.size(), 2u) << "ARCHITECTURE.md:" << line;
    const std::vector<std::string> names = codeWords(cells[0]);
    ASSERT_EQ(names.size(), 1u) << "ARCHITECTURE.md:" << line << ": one `folder/` a row";
    const std::string folder = names[0].substr(0, names[0].find_last_not_of('/') + 1);
    stated.insert(folder);
    const auto edges = kEdges.find(folder);
    if (edges == kEdges.end()) {
      ADD_FAILURE() << "ARCHITECTURE.md:" << line << ": " << folder
                    << " is no folder of the layer table";
      continue;
    }
    // A folder includes its own headers without saying so.
    std::set<std::string> folders = {folder}, headers;
    for (const std::string& w : codeWords(cells[1])) {
      if (w.back() == '/')
        folders.insert(w.substr(0, w.size() - 1));
      else
        headers.insert(w);
    }
    EXPECT_EQ(folders, edges->second) << "ARCHITECTURE.md:" << line << ": " << folder;
    EXPECT_EQ(headers, screenFreeProgram(folder) ? kScreenFree : std::set<std::string>{})
        << "ARCHITECTURE.md:" << line << ": the table definitions " << folder << " may take";
  }
  for (const auto& edge : kEdges)
    EXPECT_TRUE(stated.count(edge.first)) << "ARCHITECTURE.md does not place " << edge.first;
}

// Every variable the headers make global (extern, inline, or a static
// member of a class) is a row of the global-state table, and every name there still is
// one. Constant tables are no state.
TEST(Layers, ArchitectureNamesEveryGlobal) {
  const fs::path root = KV_SOURCE_DIR;
  const std::regex externVar(
      R"(^\s*extern\s+(?!"C")(?!const\b)[^();]*?\b(\w+)\s*(\[[^\]]*\])?\s*;)");
  const std::regex staticMember(
      R"(^\s+static\s+(?!constexpr\b)(?!const\b)(?!inline\b)[^();=]*?\b(\w+)\s*;)");
  // References at namespace scope too (`inline T& Name = other;`).
  const std::regex inlineVar(
      R"(^inline\s+(?!constexpr\b)(?!const\b)[^();=]*?\b(\w+)\s*(=|;|\{))");
  const std::regex classHead(R"(^\s*(?:class|struct)\s+(\w+)\b[^;]*$)");
  std::map<std::string, std::string> declared;  // name -> file:line
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path rel = fs::relative(entry.path(), root);
    const std::string top = rel.begin()->string();
    if (entry.path().extension() != ".h" || top == "tests" || top == "bench" || top == "fuzz" ||
        top == "build" || top[0] == '.')
      continue;
    std::ifstream in(entry.path());
    std::string line, cls;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      const std::string where = rel.string() + ":" + std::to_string(n);
      if (std::regex_search(line, m, classHead)) cls = m[1];
      if (std::regex_search(line, m, externVar) || std::regex_search(line, m, inlineVar))
        declared[m[1]] = where;
      else if (!cls.empty() && std::regex_search(line, m, staticMember))
        declared[cls + "::" + std::string(m[1])] = where;
    }
  }
  ASSERT_GT(declared.size(), 10u) << "the headers' globals were not found";

  const auto rows = docTable("| state | owner | what |");
  ASSERT_FALSE(rows.empty()) << "doc/ARCHITECTURE.md has no table '| state | owner | what |'";
  // A header's namespace is left out of its names; the table may give it.
  std::map<std::string, int> named;
  for (const auto& [line, cells] : rows) {
    if (cells.empty()) continue;
    for (std::string w : codeWords(cells[0])) {
      if (w.size() > 2 && w.compare(w.size() - 2, 2, "[]") == 0) w.resize(w.size() - 2);
      const auto colons = w.find("::");
      if (colons != std::string::npos && !declared.count(w)) w = w.substr(colons + 2);
      named[w] = line;
    }
  }
  for (const auto& [name, where] : declared)
    EXPECT_TRUE(named.count(name)) << where << " declares the global " << name
                                   << ", which the global-state table of ARCHITECTURE.md"
                                      " does not name";
  for (const auto& [name, line] : named)
    EXPECT_TRUE(declared.count(name)) << "ARCHITECTURE.md:" << line << " names " << name
                                      << ", which no header declares";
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
