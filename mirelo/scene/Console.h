#pragma once

#include <sys/select.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/scene/ConsoleCommand.h"

namespace mirelo {

class Node;

// The engine's debug console: a table of text commands that inspect and steer the running engine
// (configuration, textures, projection, resolution, scene graph, simulated touches, file upload), and a
// queue of log lines waiting to be forwarded to a client. The engine opens no listening socket itself:
// whoever owns a client connection runs a command by calling its handler with the client's descriptor.
//
// Handlers may run on a thread of their own. Whatever touches engine state is posted to the main thread
// through the director's scheduler and runs at the end of the next scheduler update; replies go straight
// to the descriptor, and a reply sent from the main thread goes to the connection the command came on,
// never to a later one given the same descriptor number. A client that goes away (or any failing send)
// ends the command quietly: sends never raise SIGPIPE.
class Console : public Ref, public LogSink {
 public:
  // Longest upload name read from the client, in bytes.
  static constexpr std::size_t kMaxFileNameLength = 511;
  // A simulated swipe moves one unit per step, but never in more steps than this: a longer one takes
  // longer strides along the same line.
  static constexpr int kDefaultSwipeStepLimit = 4096;

  Console();
  ~Console() override;

  // Queues a copy of a finished log line while forwarding is on; otherwise does nothing. Any thread.
  void log(const char* text) override;
  bool isForwardingDebugMessages() const { return sendDebugStrings_.load(); }
  // The queued lines, oldest first (a copy, taken under the queue's lock).
  std::vector<std::string> getDebugMessages() const;

  // The commands by name, in name order.
  const std::map<std::string, ConsoleCommand>& getCommands() const { return commands_; }

  void setSwipeStepLimit(int limit) { swipeStepLimit_ = limit > 0 ? limit : 1; }

  // Reads one byte at a time into buffer until count bytes have arrived (then *more is true) or a "\n" has
  // (it is stored after the bytes but not counted; *more is false). Returns the bytes read, or -1 on a
  // failed read; the end of input stops early with what was read so far and *more false. Interrupted reads
  // are retried.
  static ssize_t readBytes(int fd, char* buffer, std::size_t count, bool* more);

  // Formats printf-style (up to 16385 bytes) and sends the text whole: short sends are continued,
  // interrupted ones retried. False when the client is gone or the send failed.
  static bool sendFormatted(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Sends a text of any length whole, as sendFormatted does.
  static bool sendText(int fd, const std::string& text);

  // Sends depth dashes and the node's description, then the same for each child one level deeper.
  // Returns the number of nodes printed, or -1 once a send fails (the rest of the tree is skipped).
  static int printSceneGraph(int fd, Node* node, int depth);

 private:
  void addCommand(const char* name, const char* help, void (Console::*handler)(int, const std::string&));

  void commandAllocator(int fd, const std::string& args);
  void commandConfig(int fd, const std::string& args);
  void commandDebugMsg(int fd, const std::string& args);
  void commandDirector(int fd, const std::string& args);
  void commandExit(int fd, const std::string& args);
  void commandFileUtils(int fd, const std::string& args);
  void commandFps(int fd, const std::string& args);
  void commandHelp(int fd, const std::string& args);
  void commandProjection(int fd, const std::string& args);
  void commandResolution(int fd, const std::string& args);
  void commandSceneGraph(int fd, const std::string& args);
  void commandTexture(int fd, const std::string& args);
  void commandTouch(int fd, const std::string& args);
  void commandUpload(int fd, const std::string& args);
  void commandVersion(int fd, const std::string& args);

  void simulateSwipe(float x1, float y1, float x2, float y2);
  // The file name and payload of an upload, read from the client.
  void receiveUpload(int fd);

  int listenFd_ = -1;
  std::vector<int> fds_;
  std::thread thread_;
  fd_set read_;
  bool running_ = false;
  bool endThread_ = false;
  std::string writablePath_;
  std::map<std::string, ConsoleCommand> commands_;
  std::atomic<bool> sendDebugStrings_{false};
  mutable std::mutex debugStringsMutex_;
  std::vector<std::string> debugStrings_;
  int32_t touchId_ = 0;
  int swipeStepLimit_ = kDefaultSwipeStepLimit;
};

}  // namespace mirelo
