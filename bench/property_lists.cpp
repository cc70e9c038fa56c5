// Reading property-list files: the reader behind the user's settings, the leaderboard's scores and the
// bundle's settings. A dictionary of many keys must load in time that grows with the file, not faster.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ioskit/foundation/PropertyListSerialization.h"

namespace {

// An XML property list whose root dictionary holds keys integer entries, written as text so that making
// it does not go through the code being measured.
std::string writeSettingsFile(int keys) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n<dict>\n";
  char line[96];
  for (int i = 0; i < keys; ++i) {
    std::snprintf(line, sizeof line, "\t<key>setting-%07d</key>\n\t<integer>%d</integer>\n", i, i % 1000);
    text += line;
  }
  text += "</dict>\n</plist>\n";

  char path[] = "/tmp/bench-plist-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  ::close(fd);
  return path;
}

void BM_ReadDictionaryFile(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const std::string path = writeSettingsFile(keys);
  for (auto _ : state) {
    std::optional<ioskit::PlistValue> root = ioskit::PropertyListSerialization::readFile(path);
    if (!root || root->asDictionary().size() != static_cast<size_t>(keys)) {
      state.SkipWithError("the file did not load whole");
      break;
    }
    benchmark::DoNotOptimize(root);
  }
  std::remove(path.c_str());
  state.counters["keys"] = keys;
}
BENCHMARK(BM_ReadDictionaryFile)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
