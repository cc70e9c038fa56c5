#pragma once

#include <functional>
#include <string>

namespace mirelo {

// One command of the debug console: the word that names it, the line "help" prints for it, and the handler,
// which gets the client's descriptor (replies go there) and the rest of the command line.
struct ConsoleCommand {
  std::string name;
  std::string help;
  std::function<void(int fd, const std::string& args)> callback;
};

}  // namespace mirelo
