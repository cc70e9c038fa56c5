// The engine's folders lean on one another in one direction: the foundation stands on nothing else of
// the engine or the game, the GL layer reaches the director only through its hooks, the scene graph draws
// only through the GL call table and reads the platform only through the platform folder. A source that
// breaks this compiles and links all the same, so the rule is checked here on the sources themselves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rule {
  const char* folder;  // below the source root
  const char* what;    // why a match breaks the layering
  const char* pattern;
};

// The source without its comments, line by line.
std::vector<std::string> codeLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    std::string code;
    for (size_t i = 0; i < line.size(); ++i) {
      if (inBlock) {
        if (line.compare(i, 2, "*/") == 0) {
          inBlock = false;
          ++i;
        }
      } else if (line.compare(i, 2, "/*") == 0) {
        inBlock = true;
        ++i;
      } else if (line.compare(i, 2, "//") == 0) {
        break;
      } else {
        code += line[i];
      }
    }
    lines.push_back(code);
  }
  return lines;
}

TEST(LayeringTest, EachFolderReachesOnlyWhatItMay) {
  const Rule rules[] = {
      {"mirelo/foundation", "the foundation includes a folder above it",
       R"(#\s*include\s*"(mirelo/(?!foundation/)|game/|app/))"},
      {"mirelo/render", "the GL layer includes the scene graph", R"(#\s*include\s*"mirelo/scene/)"},
      {"mirelo/render", "the GL layer calls the director", R"(\bDirector\s*::)"},
      {"mirelo/scene", "the scene graph includes the platform stand-in", R"(#\s*include\s*"ioskit/)"},
      {"mirelo/scene", "the scene graph calls GL past the call table", R"(\bgl[A-Z]\w*\s*\()"},
  };
  const std::filesystem::path root(MIRELO_SOURCE_DIR);
  for (const Rule& rule : rules) {
    const std::regex pattern(rule.pattern);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / rule.folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      ++files;
      const std::vector<std::string> lines = codeLines(entry.path());
      for (size_t n = 0; n < lines.size(); ++n) {
        EXPECT_FALSE(std::regex_search(lines[n], pattern))
            << rule.what << ": " << entry.path().filename().string() << ":" << n + 1 << ": " << lines[n];
      }
    }
    EXPECT_GT(files, 0) << rule.folder;  // the folder was found
  }
}

}  // namespace
