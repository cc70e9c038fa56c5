#include "mirelo/scene/Console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "mirelo/foundation/Base64.h"
#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/NumberUtils.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/Scene.h"

namespace mirelo {

namespace {

constexpr std::size_t kSendBufferSize = 16386;

// Work that touches engine state runs on the main thread, at the end of the next scheduler update.
void runOnMainThread(std::function<void()> work) {
  Director::getInstance()->getScheduler()->performInMainThread(std::move(work));
}

// The connection a command came on, held for a reply the main thread sends later. By then the client may
// have left and its descriptor's number been given to a new connection; the reply must not reach that
// one. A duplicate of the descriptor names the connection itself, not the number: once the connection has
// ended (the client went away, or "exit" shut it down) the reply's send fails and nothing is sent.
class HeldConnection {
 public:
  explicit HeldConnection(int duplicate) : fd_(duplicate) {}
  ~HeldConnection() { ::close(fd_); }
  HeldConnection(const HeldConnection&) = delete;
  HeldConnection& operator=(const HeldConnection&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Hands a reply to the main thread, which runs it with the command's own connection.
void replyOnMainThread(int fd, std::function<void(int held)> reply) {
  const int duplicate = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (duplicate < 0) {
    logMessage("console: no reply, the connection cannot be held (%s)",
               std::strerror(fd >= 0 ? errno : EBADF));
    return;
  }
  auto connection = std::make_shared<HeldConnection>(duplicate);
  runOnMainThread([connection, reply = std::move(reply)] { reply(connection->fd()); });
}

// Sends every byte: a short send goes on from where it stopped, an interrupted one is retried, a full
// buffer on a non-blocking descriptor is waited out. On a blocking one the same error means its send
// timeout ran out, which ends the reply. A closed peer gives EPIPE here, never SIGPIPE.
bool sendAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      length -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || !(flags & O_NONBLOCK)) return false;
      pollfd waitFor{fd, POLLOUT, 0};
      if (::poll(&waitFor, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

// The words of a text split at each space, as stream extraction with a space delimiter gives them: two
// spaces in a row make an empty word.
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  std::string word;
  while (std::getline(stream, word, ' ')) words.push_back(word);
  return words;
}

// True when reading a float from the word consumes all of it without error.
bool isFloatString(const std::string& word) {
  std::istringstream stream(word);
  float value = 0;
  stream >> value;
  return !stream.fail() && stream.eof();
}

// A coordinate word: a float that reads completely and stays finite.
bool readCoordinate(const std::string& word, float* value) {
  if (!isFloatString(word)) return false;
  const double number = stringToDouble(word.c_str());
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return false;
  *value = static_cast<float>(number);
  return true;
}

// A whole decimal integer that fits an int.
bool readInteger(const std::string& word, int* value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || end != word.c_str() + word.size() || number < INT_MIN || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

// Sizes and positions shown as integers; values beyond the int range (or NaN) cannot be converted as
// they are, so they are held at the ends of the range (NaN as 0).
int truncated(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// Bytes an upload name may not contain: path separators, characters that shells or other systems give a
// meaning, line ends and tabs. NUL would cut the name short when the file is opened.
bool isRefusedNameByte(char c) {
  return std::strchr(":/\\?%*<>\"|\r\n\t", c) != nullptr || c == '\0';
}

// Decodes one base64 group of four bytes into out; false unless it is a well-formed group ("=" only as
// trailing padding, every other byte a base64 symbol). *padded tells that the group closed the data.
bool decodeGroup(const char group[4], unsigned char out[3], unsigned int* length, bool* padded) {
  if (group[0] == '=' || group[1] == '=' || (group[2] == '=' && group[3] != '=')) return false;
  const unsigned int expected = group[3] != '=' ? 3 : (group[2] != '=' ? 2 : 1);
  // The decoder skips bytes outside the alphabet, so a group holding one decodes to fewer bytes.
  if (base64Decode(reinterpret_cast<const unsigned char*>(group), 4, out, length) != 0) return false;
  *padded = expected < 3;
  return *length == expected;
}

// A fresh, unused file in the folder for an upload to be written to before it takes its name.
int createTemporaryFile(const std::string& folder, std::string* path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = folder + ".upload-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

Console::Console() {
  FD_ZERO(&read_);
  writablePath_ = FileUtils::getInstance()->getWritablePath();

  addCommand("allocator", "Display allocator diagnostics for all allocators", &Console::commandAllocator);
  addCommand("config", "Print the Configuration object", &Console::commandConfig);
  addCommand("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
             &Console::commandDebugMsg);
  addCommand("director", "director commands, type -h or [director help] to list supported directives",
             &Console::commandDirector);
  addCommand("exit", "Close connection to the console", &Console::commandExit);
  addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ", &Console::commandFileUtils);
  addCommand("fps", "Turn on / off the FPS. Args: [on | off] ", &Console::commandFps);
  addCommand("help", "Print this message", &Console::commandHelp);
  addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
             &Console::commandProjection);
  addCommand("resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
             &Console::commandResolution);
  addCommand("scenegraph", "Print the scene graph", &Console::commandSceneGraph);
  addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ", &Console::commandTexture);
  addCommand("touch",
             "simulate touch event via console, type -h or [touch help] to list supported directives",
             &Console::commandTouch);
  addCommand("upload", "upload file. Args: [filename base64_encoded_data]", &Console::commandUpload);
  addCommand("version", "print version string ", &Console::commandVersion);
}

Console::~Console() {
  if (running_) {
    endThread_ = true;
    if (thread_.joinable()) thread_.join();
  }
  if (listenFd_ >= 0) ::close(listenFd_);
}

void Console::addCommand(const char* name, const char* help,
                         void (Console::*handler)(int, const std::string&)) {
  commands_[name] = ConsoleCommand{
      name, help, [this, handler](int fd, const std::string& args) { (this->*handler)(fd, args); }};
}

// --- log forwarding ---

void Console::log(const char* text) {
  if (!sendDebugStrings_.load()) return;
  std::lock_guard<std::mutex> lock(debugStringsMutex_);
  debugStrings_.emplace_back(text);
}

std::vector<std::string> Console::getDebugMessages() const {
  std::lock_guard<std::mutex> lock(debugStringsMutex_);
  return debugStrings_;
}

// --- the wire ---

ssize_t Console::readBytes(int fd, char* buffer, std::size_t count, bool* more) {
  *more = false;
  std::size_t read = 0;
  while (read < count) {
    char c = 0;
    const ssize_t got = ::recv(fd, &c, 1, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    if (c == '\n') {
      buffer[read] = c;
      return static_cast<ssize_t>(read);
    }
    buffer[read++] = c;
  }
  *more = read == count;
  return static_cast<ssize_t>(read);
}

bool Console::sendFormatted(int fd, const char* format, ...) {
  char buffer[kSendBufferSize];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return false;
  return sendAll(fd, buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

bool Console::sendText(int fd, const std::string& text) {
  return sendAll(fd, text.data(), text.size());
}

int Console::printSceneGraph(int fd, Node* node, int depth) {
  if (!node) return 0;
  std::string line(static_cast<std::size_t>(std::max(depth, 0)), '-');
  line += " " + node->getDescription() + "\n";
  if (!sendText(fd, line)) return -1;
  int total = 1;
  for (Node* child : node->getChildren()) {
    const int count = printSceneGraph(fd, child, depth + 1);
    if (count < 0) return -1;
    total += count;
  }
  return total;
}

// --- commands ---

void Console::commandAllocator(int fd, const std::string&) {
  sendText(
      fd,
      "allocator diagnostics not available. MR_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in mrConfig");
}

void Console::commandConfig(int fd, const std::string&) {
  replyOnMainThread(fd, [](int held) {
    if (sendText(held, Configuration::getInstance()->getInfo())) sendText(held, "> ");
  });
}

void Console::commandDebugMsg(int fd, const std::string& args) {
  if (args == "on" || args == "off") {
    sendDebugStrings_ = args == "on";
  } else {
    sendFormatted(fd, "Debug message is: %s\n", sendDebugStrings_ ? "on" : "off");
  }
}

void Console::commandDirector(int fd, const std::string& args) {
  Director* director = Director::getInstance();
  if (args == "help" || args == "-h") {
    sendText(fd,
             "available director directives:\n"
             "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
             "\tend, exit this app.\n"
             "\tresume, resume all scheduled timers\n"
             "\tstop, Stops the animation. Nothing will be drawn.\n"
             "\tstart, Restart the animation again, Call this function only if [director stop] was called "
             "earlier\n");
  } else if (args == "pause") {
    runOnMainThread([] { Director::getInstance()->pause(); });
  } else if (args == "resume") {
    director->resume();
  } else if (args == "stop") {
    runOnMainThread([] { Director::getInstance()->stopAnimation(); });
  } else if (args == "start") {
    director->startAnimation();
  } else if (args == "end") {
    director->end();
  }
}

void Console::commandExit(int fd, const std::string&) {
  if (fd >= 0 && fd < FD_SETSIZE) FD_CLR(fd, &read_);
  fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
  // Shut down, not only closed: replies still waiting for the main thread hold the connection open, and
  // the client is to see its end now, with none of them after it.
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

void Console::commandFileUtils(int fd, const std::string& args) {
  if (args == "flush") {
    FileUtils::getInstance()->clearPathCache();
  } else if (args.empty()) {
    replyOnMainThread(fd, [](int held) {
      FileUtils* fileUtils = FileUtils::getInstance();
      std::string report = "\nSearch Paths:\n";
      for (const std::string& path : fileUtils->getSearchPaths()) report += path + "\n";
      report += "\nResolution Order:\n";
      for (const std::string& folder : fileUtils->getResolutionFolders()) report += folder + "\n";
      report += "\nWriteble Path:\n" + fileUtils->getWritablePath() + "\n";
      report += "\nFull Path Cache:\n";
      for (const auto& [name, fullPath] : fileUtils->getPathCache())
        report += name + " -> " + fullPath + "\n";
      report += "> ";
      sendText(held, report);
    });
  } else {
    sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
  }
}

void Console::commandFps(int fd, const std::string& args) {
  if (args == "on" || args == "off") {
    const bool on = args == "on";
    runOnMainThread([on] { Director::getInstance()->setDisplayStats(on); });
  } else {
    sendFormatted(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
  }
}

void Console::commandHelp(int fd, const std::string&) {
  std::string text = "\nAvailable commands:\n";
  for (const auto& [name, command] : commands_) {
    // Tabs pad the names to a common column of 8-wide tab stops.
    const int tabs = 3 - static_cast<int>(name.size() / 8);
    text +=
        "\t" + name + std::string(static_cast<std::size_t>(std::max(tabs, 0)), '\t') + command.help + "\n";
  }
  sendText(fd, text);
}

void Console::commandProjection(int fd, const std::string& args) {
  if (args.empty()) {
    const char* name = "unknown";
    switch (Director::getInstance()->getProjection()) {
      case Director::Projection::_2D:
        name = "2d";
        break;
      case Director::Projection::_3D:
        name = "3d";
        break;
      case Director::Projection::CUSTOM:
        name = "custom";
        break;
    }
    sendFormatted(fd, "Current projection: %s\n", name);
  } else if (args == "2d" || args == "3d") {
    const Director::Projection projection =
        args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
    runOnMainThread([projection] { Director::getInstance()->setProjection(projection); });
  } else {
    sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
  }
}

void Console::commandResolution(int fd, const std::string& args) {
  if (args.empty()) {
    Director* director = Director::getInstance();
    const Size winSize = director->getWinSize();
    const float scale = director->getContentScaleFactor();
    const GLView* view = director->getGLView();
    const Size design = view ? view->getDesignResolutionSize() : Size();
    const int policy = static_cast<int>(view ? view->getResolutionPolicy() : DesignFitPolicy::UNKNOWN);
    const Rect visible = view ? view->getVisibleRect() : Rect();
    sendFormatted(fd,
                  "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                  "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                  truncated(winSize.width), truncated(winSize.height), truncated(winSize.width * scale),
                  truncated(winSize.height * scale), truncated(design.width), truncated(design.height),
                  policy, truncated(visible.origin.x), truncated(visible.origin.y),
                  truncated(visible.size.width), truncated(visible.size.height));
    return;
  }
  // Exactly three integers: a positive width and height and one of the fit policies.
  const std::vector<std::string> words = splitWords(args);
  int width = 0;
  int height = 0;
  int policy = -1;
  if (words.size() != 3 || !readInteger(words[0], &width) || !readInteger(words[1], &height) ||
      !readInteger(words[2], &policy) || width <= 0 || height <= 0 || policy < 0 ||
      policy > static_cast<int>(DesignFitPolicy::UNKNOWN)) {
    sendFormatted(fd,
                  "Unsupported argument: '%s'. Supported arguments: 'width height resolution_policy' or "
                  "nothing\n",
                  args.c_str());
    return;
  }
  runOnMainThread([width, height, policy] {
    GLView* view = Director::getInstance()->getGLView();
    if (view) {
      view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                    static_cast<DesignFitPolicy>(policy));
    }
  });
}

void Console::commandSceneGraph(int fd, const std::string&) {
  replyOnMainThread(fd, [](int held) {
    if (!sendText(held, "\n")) return;
    const int count = printSceneGraph(held, Director::getInstance()->getRunningScene(), 0);
    if (count < 0) return;
    if (sendFormatted(held, "Total Nodes: %d\n", count)) sendText(held, "> ");
  });
}

void Console::commandTexture(int fd, const std::string& args) {
  if (args == "flush") {
    runOnMainThread([] {
      if (TextureCache* cache = Director::getInstance()->getTextureCache()) cache->removeAll();
    });
  } else if (args.empty()) {
    replyOnMainThread(fd, [](int held) {
      TextureCache* cache = Director::getInstance()->getTextureCache();
      if (cache && sendText(held, cache->describeTextures())) sendText(held, "> ");
    });
  } else {
    sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
  }
}

void Console::commandTouch(int fd, const std::string& args) {
  if (args == "help" || args == "-h") {
    sendText(fd,
             "available touch directives:\n"
             "\ttap x y: simulate touch tap at (x,y)\n"
             "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n");
    return;
  }
  const std::vector<std::string> words = splitWords(args);
  if (words.empty() || (words[0] != "tap" && words[0] != "swipe")) return;

  float point[4] = {0, 0, 0, 0};
  const std::size_t coordinates = words[0] == "tap" ? 2 : 4;
  bool valid = words.size() == coordinates + 1;
  for (std::size_t i = 0; valid && i < coordinates; ++i) valid = readCoordinate(words[i + 1], &point[i]);
  if (!valid) {
    sendText(fd, "touch: invalid arguments.\n");
    return;
  }

  std::srand(static_cast<unsigned>(std::time(nullptr)));
  touchId_ = std::rand();
  if (coordinates == 2) {
    const intptr_t id = touchId_;
    const float x = point[0];
    const float y = point[1];
    runOnMainThread([id, x, y] {
      GLView* view = Director::getInstance()->getGLView();
      if (!view) return;
      view->handleTouchesBegin(1, &id, &x, &y);
      view->handleTouchesEnd(1, &id, &x, &y);
    });
  } else {
    simulateSwipe(point[0], point[1], point[2], point[3]);
  }
}

void Console::simulateSwipe(float x1, float y1, float x2, float y2) {
  const intptr_t id = touchId_;
  enum Phase { BEGIN, MOVE, END };
  auto post = [id](Phase phase, float x, float y) {
    runOnMainThread([id, phase, x, y] {
      GLView* view = Director::getInstance()->getGLView();
      if (!view) return;
      if (phase == BEGIN) {
        view->handleTouchesBegin(1, &id, &x, &y);
      } else if (phase == MOVE) {
        view->handleTouchesMove(1, &id, &x, &y);
      } else {
        view->handleTouchesEnd(1, &id, &x, &y);
      }
    });
  };

  post(BEGIN, x1, y1);
  // Moves one unit at a time along the longer axis, on the straight line to the end, up to (not onto) the
  // end point; a swipe longer than the step limit takes equal longer strides instead.
  const double dx = std::fabs(static_cast<double>(x1) - x2);
  const double dy = std::fabs(static_cast<double>(y1) - y2);
  const double longer = std::max(dx, dy);
  if (longer > 1) {
    double steps = std::ceil(longer) - 1;
    double stride = 1;
    if (steps > swipeStepLimit_) {
      steps = swipeStepLimit_;
      stride = longer / (steps + 1);
    }
    for (int k = 1; k <= static_cast<int>(steps); ++k) {
      const double t = k * stride / longer;
      post(MOVE, static_cast<float>(x1 + (static_cast<double>(x2) - x1) * t),
           static_cast<float>(y1 + (static_cast<double>(y2) - y1) * t));
    }
  }
  post(END, x2, y2);
}

void Console::commandUpload(int fd, const std::string&) {
  receiveUpload(fd);
}

void Console::receiveUpload(int fd) {
  // The name runs up to the first space; the base64 payload follows to the end of the line.
  std::string name;
  bool named = false;
  for (;;) {
    char c = 0;
    const ssize_t got = ::recv(fd, &c, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (c == ' ') {
      named = true;
      break;
    }
    // A name that reaches the length limit without its space would be cut short and the rest of it taken
    // for data; so would one holding a refused byte, whose line is not read further.
    if (isRefusedNameByte(c) || name.size() == kMaxFileNameLength) {
      sendText(fd, "upload: invalid file name!\n");
      return;
    }
    name.push_back(c);
  }
  if (!named) {
    logMessage("upload: the client went away before the file name ended");
    return;
  }
  // Only a file directly inside the writable folder: no empty name, and none naming the folder or its parent.
  if (name.empty() || name == "." || name == "..") {
    sendText(fd, "upload: invalid file name!\n");
    return;
  }
  if (writablePath_.empty()) {
    sendText(fd, "can't create file!\n");
    return;
  }
  const std::string folder = writablePath_.back() == '/' ? writablePath_ : writablePath_ + "/";

  // The data goes to a temporary file that takes the name only once the whole payload has arrived and
  // decoded, so a cut or bad upload never leaves a half-written file under the name.
  std::string temporaryPath;
  const int fileFd = createTemporaryFile(folder, &temporaryPath);
  FILE* file = fileFd >= 0 ? ::fdopen(fileFd, "wb") : nullptr;
  if (!file) {
    if (fileFd >= 0) {
      ::close(fileFd);
      ::unlink(temporaryPath.c_str());
    }
    sendText(fd, "can't create file!\n");
    return;
  }

  bool dataValid = true;
  bool writeFailed = false;
  bool closedByPadding = false;
  ssize_t got = 0;
  char group[4];
  for (;;) {
    std::memcpy(group, "====", 4);
    bool more = false;
    got = readBytes(fd, group, 4, &more);
    if (got != 4) break;
    // After bad data the rest of the line is still read, so that it is not taken for the next command.
    if (!dataValid || writeFailed) continue;
    unsigned char decoded[3];
    unsigned int length = 0;
    bool padded = false;
    if (closedByPadding || !decodeGroup(group, decoded, &length, &padded)) {
      dataValid = false;
      continue;
    }
    closedByPadding = padded;
    if (std::fwrite(decoded, 1, length, file) != length) writeFailed = true;
  }
  // The payload ends with the line: a newline right after whole groups. The end of input or a failed read
  // instead means the upload was cut off; a newline inside a group means a short last group.
  const bool lineEnded = got >= 0 && got < 4 && group[got] == '\n';
  if (lineEnded && got != 0) dataValid = false;

  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) writeFailed = true;
  if (std::fclose(file) != 0) writeFailed = true;
  const bool complete = lineEnded && dataValid && !writeFailed;
  if (complete && std::rename(temporaryPath.c_str(), (folder + name).c_str()) == 0) return;

  ::unlink(temporaryPath.c_str());
  if (!lineEnded) {
    logMessage("upload: the data ended before its line did; nothing written");
    sendText(fd, "upload: incomplete data!\n");
  } else if (!dataValid) {
    sendText(fd, "upload: invalid data!\n");
  } else {
    sendText(fd, "can't create file!\n");
  }
}

void Console::commandVersion(int fd, const std::string&) {
  sendFormatted(fd, "%s\n", engineVersion());
}

}  // namespace mirelo
