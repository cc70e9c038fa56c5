// The debug console driven on one end of a socket pair, as a client connection would drive it: replies,
// the work it hands to the main thread, log forwarding, uploads into the writable folder and simulated
// touches. GL calls go to the recording table, except for the tap that must reach a real scene.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/Console.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/Scene.h"
#include "tests/support/GLFixture.h"
#include "tests/support/RecordingGL.h"
#include "tests/support/SurfacelessGLView.h"
#include "tests/support/TempFolder.h"

namespace mirelo {
namespace {

// Everything that has arrived on a descriptor so far, without waiting for more.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

void sendAllOf(int fd, const std::string& text) {
  ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

std::string base64(const std::string& bytes) {
  static const char* symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) text += k <= n ? symbols[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// The entries of a folder, sorted.
std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A plain node with a tag.
class TaggedNode : public Node {
 public:
  static TaggedNode* create(int tag = -1) {
    auto* node = new TaggedNode();
    node->init();
    node->setTag(tag);
    node->autorelease();
    return node;
  }
};

// A view that records the touches handed to it, as "phase id x,y".
class TouchRecordingView : public test::SurfacelessGLView {
 public:
  static TouchRecordingView* create(float width, float height) {
    auto* view = new TouchRecordingView();
    view->setFrameSize(width, height);
    view->setDesignResolutionSize(width, height, DesignFitPolicy::STRETCH);
    view->autorelease();
    return view;
  }
  void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
    record("begin", num, ids, xs, ys);
  }
  void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
    record("move", num, ids, xs, ys);
  }
  void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
    record("end", num, ids, xs, ys);
  }

  struct Step {
    std::string phase;
    intptr_t id;
    float x, y;
  };
  std::vector<Step> steps;

 private:
  void record(const char* phase, int num, const intptr_t ids[], const float xs[], const float ys[]) {
    for (int i = 0; i < num; ++i) steps.push_back({phase, ids[i], xs[i], ys[i]});
  }
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A reply to a closed peer that raised SIGPIPE would end the whole test program.
    ::signal(SIGPIPE, SIG_DFL);
    FileUtils::getInstance()->setWritablePath(folder_.path() + "/");
    director_ = Director::getInstance();
    console_ = director_->getConsole();
    ASSERT_NE(console_, nullptr);
    openPair();
  }
  void TearDown() override {
    closePair();
    Director::destroyInstance();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    FileUtils::getInstance()->setWritablePath("");
  }

  void openPair() {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    fd_ = pair[0];
    peer_ = pair[1];
  }
  void closePair() {
    if (fd_ >= 0) ::close(fd_);
    if (peer_ >= 0) ::close(peer_);
    fd_ = peer_ = -1;
  }

  // Runs a command as a client line "name args" would, and returns what the client received.
  std::string run(const std::string& name, const std::string& args = "", Console* console = nullptr) {
    (console ? console : console_)->getCommands().at(name).callback(fd_, args);
    return drain(peer_);
  }
  // Work handed to the main thread runs at the end of the next scheduler update.
  std::string update() {
    director_->getScheduler()->update(0);
    return drain(peer_);
  }
  // An upload: the client sends the rest of the line after the command word.
  std::string upload(const std::string& line, Console* console = nullptr) {
    sendAllOf(peer_, line);
    return run("upload", "", console);
  }

  test::RecordingGL gl_;
  support::TempFolder folder_;
  Director* director_ = nullptr;
  Console* console_ = nullptr;
  int fd_ = -1;
  int peer_ = -1;
};

TEST_F(ConsoleTest, HelpListsTheCommandsInNameOrderWithTabsToACommonColumn) {
  const std::string reply = run("help");
  const std::string heading = "\nAvailable commands:\n";
  ASSERT_EQ(reply.substr(0, heading.size()), heading);

  std::vector<std::string> names;
  std::istringstream lines(reply.substr(heading.size()));
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line[0], '\t') << line;
    names.push_back(line.substr(1, line.find('\t', 1) - 1));
    if (names.back() == "fps") EXPECT_EQ(line, "\tfps\t\t\tTurn on / off the FPS. Args: [on | off] ");
    if (names.back() == "scenegraph") EXPECT_EQ(line, "\tscenegraph\t\tPrint the scene graph");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"allocator", "config", "debugmsg", "director", "exit",
                                             "fileutils", "fps", "help", "projection", "resolution",
                                             "scenegraph", "texture", "touch", "upload", "version"}));
}

TEST_F(ConsoleTest, ImmediateRepliesAndRefusedArgumentsChangeNothing) {
  TouchRecordingView* view = TouchRecordingView::create(200, 100);
  director_->setGLView(view);
  const std::string badResolution = "'. Supported arguments: 'width height resolution_policy' or nothing\n";
  struct Case {
    const char* command;
    const char* args;
    std::string reply;
  };
  const Case cases[] = {
      {"projection", "", "Current projection: 3d\n"},
      {"projection", "4d", "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n"},
      {"fps", "", "FPS is: off\n"},
      {"debugmsg", "", "Debug message is: off\n"},
      {"version", "", std::string(engineVersion()) + "\n"},
      {"fileutils", "all", "Unsupported argument: 'all'. Supported arguments: 'flush' or nothing"},
      {"texture", "all", "Unsupported argument: 'all'. Supported arguments: 'flush' or nothing"},
      {"director", "bogus", ""},
      {"touch", "tap 5", "touch: invalid arguments.\n"},
      {"touch", "tap 5 six", "touch: invalid arguments.\n"},
      {"touch", "tap 5  6", "touch: invalid arguments.\n"},  // two spaces make an empty word
      {"touch", "tap 1e39 6", "touch: invalid arguments.\n"},
      {"touch", "tap nan 6", "touch: invalid arguments.\n"},
      {"touch", "swipe 1 2 3", "touch: invalid arguments.\n"},
      {"touch", "swipe 1 2 3 4 5", "touch: invalid arguments.\n"},
      {"touch", "pinch 1 2", ""},
      {"resolution", "640 480", "Unsupported argument: '640 480" + badResolution},
      {"resolution", "640 480 x", "Unsupported argument: '640 480 x" + badResolution},
      {"resolution", "640 480 1 1", "Unsupported argument: '640 480 1 1" + badResolution},
      {"resolution", "640 480 6", "Unsupported argument: '640 480 6" + badResolution},
      {"resolution", "0 480 1", "Unsupported argument: '0 480 1" + badResolution},
      {"resolution", "640 -480 1", "Unsupported argument: '640 -480 1" + badResolution},
      {"resolution", "99999999999 480 1", "Unsupported argument: '99999999999 480 1" + badResolution},
      {"resolution", "640.5 480 1", "Unsupported argument: '640.5 480 1" + badResolution},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    EXPECT_EQ(run(c.command, c.args), c.reply);
  }
  // Nothing was handed over either.
  EXPECT_EQ(update(), "");
  EXPECT_TRUE(view->steps.empty());
  EXPECT_EQ(view->getDesignResolutionSize().width, 200.0f);
  EXPECT_EQ(view->getDesignResolutionSize().height, 100.0f);
  EXPECT_EQ(director_->getProjection(), Director::Projection::_3D);
}

TEST_F(ConsoleTest, EngineStateChangesOnlyOnTheMainThreadWhereTheCommandHandsItOver) {
  struct Case {
    const char* command;
    const char* args;
    std::function<bool()> changed;
    bool handedOver;
  };
  DisplayLinkDirector* director = static_cast<DisplayLinkDirector*>(director_);
  const Case cases[] = {
      {"fps", "on", [&] { return director->isDisplayStats(); }, true},
      {"fps", "off", [&] { return !director->isDisplayStats(); }, true},
      {"projection", "2d", [&] { return director->getProjection() == Director::Projection::_2D; }, true},
      {"projection", "3d", [&] { return director->getProjection() == Director::Projection::_3D; }, true},
      {"director", "pause", [&] { return director->isPaused(); }, true},
      {"director", "resume", [&] { return !director->isPaused(); }, false},
      {"director", "stop", [&] { return director->isInvalid(); }, true},
      {"director", "start", [&] { return !director->isInvalid(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    EXPECT_EQ(run(c.command, c.args), "");
    EXPECT_EQ(c.changed(), !c.handedOver);
    update();
    EXPECT_TRUE(c.changed());
  }
  EXPECT_EQ(run("fps"), "FPS is: off\n");
}

TEST_F(ConsoleTest, ResolutionIsReportedAtOnceAndChangedOnTheMainThread) {
  director_->setGLView(TouchRecordingView::create(400, 200));
  EXPECT_EQ(run("resolution"),
            "Window Size:\n\t400 x 200 (points)\n\t400 x 200 (pixels)\n\t400 x 200 (design resolution)\n"
            "Resolution Policy: 0\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 400 x 200\n");
  EXPECT_EQ(run("resolution", "200 200 2"), "");
  EXPECT_EQ(director_->getGLView()->getDesignResolutionSize().width, 400.0f);
  update();
  // Contained: 200 x 200 fits the 400 x 200 frame at scale 1, with bars at the sides.
  EXPECT_EQ(run("resolution"),
            "Window Size:\n\t200 x 200 (points)\n\t200 x 200 (pixels)\n\t200 x 200 (design resolution)\n"
            "Resolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 200 x 200\n");
}

TEST_F(ConsoleTest, ReportsAreSentFromTheMainThread) {
  Scene* scene = Scene::create();
  Node* child = TaggedNode::create(7);
  Node* grandchild = TaggedNode::create(8);
  child->addChild(grandchild);
  scene->addChild(child);
  director_->runWithScene(scene);
  director_->mainLoop();

  EXPECT_EQ(run("scenegraph"), "");
  // The scene's default camera is its first child.
  EXPECT_EQ(
      update(),
      "\n <Scene | tag = -1>\n- <Node | Tag = -1\n- <Node | Tag = 7\n-- <Node | Tag = 8\nTotal Nodes: 4\n> ");

  EXPECT_EQ(run("config"), "");
  const std::string config = update();
  EXPECT_NE(config.find("mirelo.x.version"), std::string::npos) << config;
  EXPECT_EQ(config.substr(config.size() - 2), "> ");

  EXPECT_EQ(run("texture"), "");
  EXPECT_EQ(update(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n> ");

  FileUtils* fileUtils = FileUtils::getInstance();
  const std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
  fileUtils->setSearchPaths({folder_.path() + "/"});
  const std::string file = folder_.write("cached.txt", "x");
  ASSERT_EQ(fileUtils->resolvePath("cached.txt"), file);
  ASSERT_FALSE(fileUtils->getPathCache().empty());
  EXPECT_EQ(run("fileutils"), "");
  const std::string report = update();
  EXPECT_NE(report.find("\nWriteble Path:\n" + folder_.path() + "/\n\nFull Path Cache:\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("cached.txt -> " + file + "\n"), std::string::npos) << report;
  // A flush is at once.
  EXPECT_EQ(run("fileutils", "flush"), "");
  EXPECT_TRUE(fileUtils->getPathCache().empty());
  fileUtils->setSearchPaths(searchPaths);
}

TEST_F(ConsoleTest, LogLinesAreQueuedOnlyWhileForwardingIsOn) {
  logMessage("before");
  EXPECT_TRUE(console_->getDebugMessages().empty());

  EXPECT_EQ(run("debugmsg", "on"), "");
  EXPECT_EQ(run("debugmsg"), "Debug message is: on\n");
  logMessage("line %d", 1);
  // A line longer than the log buffer keeps its first 16380 characters and its newline.
  logMessage("%s", std::string(20000, 'x').c_str());
  // Lines from several threads at once all arrive whole.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) logMessage("thread %d line %d", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(run("debugmsg", "off"), "");
  logMessage("after");

  const std::vector<std::string> queued = console_->getDebugMessages();
  ASSERT_EQ(queued.size(), 402u);
  EXPECT_EQ(queued[0], "line 1\n");
  EXPECT_EQ(queued[1], std::string(16380, 'x') + "\n");
  std::set<std::string> fromThreads(queued.begin() + 2, queued.end());
  EXPECT_EQ(fromThreads.size(), 400u);
  EXPECT_EQ(fromThreads.count("thread 3 line 99\n"), 1u);
}

TEST(ConsoleWireTest, ReadBytesStopsAtTheCountANewlineOrTheEnd) {
  struct Case {
    std::string input;
    bool closeAfter;
    ssize_t result;
    std::string stored;
    bool more;
  };
  const Case cases[] = {
      {"abcdef", false, 4, "abcd", true},
      {"ab\ncd", false, 2, "ab\n", false},  // the newline is stored but not counted
      {"\n", false, 0, "\n", false},
      {"ab", true, 2, "ab", false},  // the end of input keeps what arrived
      {"", true, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    if (!c.input.empty()) sendAllOf(pair[1], c.input);
    if (c.closeAfter) ::shutdown(pair[1], SHUT_WR);
    char buffer[4] = {'=', '=', '=', '='};
    bool more = !c.more;
    EXPECT_EQ(Console::readBytes(pair[0], buffer, 4, &more), c.result);
    EXPECT_EQ(std::string(buffer, c.stored.size()), c.stored);
    EXPECT_EQ(more, c.more);
    ::close(pair[0]);
    ::close(pair[1]);
  }
  bool more = true;
  char buffer[4];
  EXPECT_EQ(Console::readBytes(-1, buffer, 4, &more), -1);
  EXPECT_FALSE(more);
}

TEST_F(ConsoleTest, ShortSendsAreContinuedUntilEveryByteIsSent) {
  // A small send buffer on a non-blocking end makes every large send come back short.
  const int small = 4096;
  ASSERT_EQ(::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  ASSERT_EQ(::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK), 0);
  std::string received;
  std::thread reader([&] {
    char buffer[512];
    for (ssize_t got; (got = ::recv(peer_, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, got);
  });

  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i) + ",";
  const std::string formatted(20000, 'f');  // cut to the formatting buffer
  const bool sentText = Console::sendText(fd_, big);
  const bool sentFormatted = Console::sendFormatted(fd_, "%s", formatted.c_str());
  ::shutdown(fd_, SHUT_WR);
  reader.join();

  EXPECT_TRUE(sentText);
  EXPECT_TRUE(sentFormatted);
  ASSERT_EQ(received.size(), big.size() + 16385);
  EXPECT_TRUE(received == big + formatted.substr(0, 16385));
}

TEST_F(ConsoleTest, AClosedPeerEndsTheCommandWithoutSignal) {
  Scene* scene = Scene::create();
  for (int i = 0; i < 3; ++i) scene->addChild(TaggedNode::create());
  director_->runWithScene(scene);
  director_->mainLoop();
  ::close(peer_);
  peer_ = -1;

  EXPECT_FALSE(Console::sendFormatted(fd_, "%s", "gone"));
  EXPECT_EQ(Console::printSceneGraph(fd_, scene, 0), -1);
  for (const char* command : {"help", "version", "scenegraph", "config", "fileutils", "texture"}) {
    console_->getCommands().at(command).callback(fd_, "");
  }
  director_->getScheduler()->update(0);
  SUCCEED() << "still running";
}

TEST_F(ConsoleTest, AClientThatStopsReadingEndsTheReplyAtTheSendTimeout) {
  // A blocking end with a send timeout: the reply must give up when it runs out, not wait for ever.
  const timeval timeout{0, 20000};
  ASSERT_EQ(::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout), 0);
  EXPECT_FALSE(Console::sendText(fd_, std::string(4 << 20, 'x')));
}

TEST_F(ConsoleTest, ExitClosesTheConnection) {
  EXPECT_EQ(run("exit"), "");
  EXPECT_EQ(::fcntl(fd_, F_GETFD), -1);  // our end is closed
  fd_ = -1;
  char c;
  EXPECT_EQ(::recv(peer_, &c, 1, 0), 0);  // and the client sees the end
}

// A reply the main thread sends later belongs to the connection its command came on. Once that client has
// left, the descriptor's number may already name a new connection, which must not get the old reply.
TEST_F(ConsoleTest, RepliesForAClientThatLeftNeverReachTheNextConnectionOnItsDescriptor) {
  Scene* scene = Scene::create();
  scene->addChild(TaggedNode::create());
  director_->runWithScene(scene);
  director_->mainLoop();
  struct Case {
    const char* how;
    bool byExit;  // the client asked to close; otherwise it went away and the connection was closed
  };
  const Case cases[] = {{"exit", true}, {"client went away", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    for (const char* command : {"config", "scenegraph", "texture", "fileutils"}) EXPECT_EQ(run(command), "");
    const int number = fd_;
    const int oldPeer = peer_;
    if (c.byExit) {
      EXPECT_EQ(run("exit"), "");
    } else {
      ::close(peer_);
      ::close(fd_);
    }
    peer_ = -1;
    fd_ = -1;
    // The next client's connection is given the same number.
    openPair();
    if (fd_ != number) {
      ASSERT_EQ(::dup2(fd_, number), number);
      ::close(fd_);
      fd_ = number;
    }
    EXPECT_EQ(update(), "");
    if (c.byExit) {
      char byte;
      EXPECT_EQ(::recv(oldPeer, &byte, 1, MSG_DONTWAIT), 0);  // the old client saw its end and nothing more
      ::close(oldPeer);
    }
    // The new connection is served as usual.
    EXPECT_EQ(run("version"), std::string(engineVersion()) + "\n");
    EXPECT_EQ(run("texture"), "");
    EXPECT_EQ(update(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n> ");
  }
}

TEST_F(ConsoleTest, UploadWritesExactlyTheDecodedBytes) {
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  struct Case {
    std::string name;
    std::string payload;
    std::string bytes;
  };
  const Case cases[] = {
      {"abc.txt", "QUJD", "ABC"},
      {"ab.txt", "QUI=", "AB"},
      {"a.txt", "QQ==", "A"},
      {"empty.bin", "", ""},
      {"all.bin", base64(everyByte), everyByte},
      {"a.txt", base64("replaced"), "replaced"},  // an existing file is replaced whole
      {"...", "QUJD", "ABC"},                     // dots alone are an ordinary name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(upload(c.name + " " + c.payload + "\n"), "");
    EXPECT_EQ(folder_.read(c.name), c.bytes);
  }
  // Only the uploaded files: no temporary file is left behind.
  EXPECT_EQ(listFolder(folder_.path()),
            (std::vector<std::string>{"...", "a.txt", "ab.txt", "abc.txt", "all.bin", "empty.bin"}));
}

TEST_F(ConsoleTest, UploadRefusesNamesThatCouldLeaveTheFolderBeforeCreatingAnything) {
  std::vector<std::string> names = {"../up",
                                    "a/b",
                                    "/abs",
                                    "a\\b",
                                    "a:b",
                                    "a?b",
                                    "a%b",
                                    "a*b",
                                    "a<b",
                                    "a>b",
                                    "a\"b",
                                    "a|b",
                                    "a\rb",
                                    "a\tb",
                                    "..",
                                    ".",
                                    "",
                                    std::string("a\0b", 3),
                                    std::string(512, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    closePair();
    openPair();
    EXPECT_EQ(upload(name + " QUJD\n"), "upload: invalid file name!\n");
    EXPECT_EQ(listFolder(folder_.path()), std::vector<std::string>{});
  }
  closePair();
  openPair();
  // A line feed ends the line before any space: refused as well.
  EXPECT_EQ(upload("name\n"), "upload: invalid file name!\n");
  EXPECT_EQ(listFolder(folder_.path()), std::vector<std::string>{});
}

TEST_F(ConsoleTest, ACutOrBadUploadLeavesTheFileUnderTheNameAsItWas) {
  struct Case {
    const char* what;
    std::string sent;
    bool cut;  // the client stops sending after this
    std::string reply;
  };
  const Case cases[] = {
      {"cut after whole groups", "keep.txt QUJDQUJD", true, "upload: incomplete data!\n"},
      {"cut inside a group", "keep.txt QUJDQU", true, "upload: incomplete data!\n"},
      {"cut before the space", "keep.txt", true, ""},
      {"short last group", "keep.txt QUJDQU\n", false, "upload: invalid data!\n"},
      {"byte outside the alphabet", "keep.txt QUJDQ!JD\n", false, "upload: invalid data!\n"},
      {"data after the padding", "keep.txt QQ==QUJD\n", false, "upload: invalid data!\n"},
      {"padding inside a group", "keep.txt Q=JD\n", false, "upload: invalid data!\n"},
  };
  folder_.write("keep.txt", "old");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    closePair();
    openPair();
    sendAllOf(peer_, c.sent);
    if (c.cut) ::shutdown(peer_, SHUT_WR);
    EXPECT_EQ(run("upload"), c.reply);
    EXPECT_EQ(folder_.read("keep.txt"), "old");
    EXPECT_EQ(listFolder(folder_.path()), std::vector<std::string>{"keep.txt"});
  }
  // Bad data is read to the end of its line, so that the rest is not taken for the next command.
  closePair();
  openPair();
  EXPECT_EQ(upload("keep.txt QUJDQ!JDQUJD\nversion\n"), "upload: invalid data!\n");
  EXPECT_EQ(drain(fd_), "version\n");
}

TEST_F(ConsoleTest, UploadWithoutAWritableFolderCannotCreateTheFile) {
  FileUtils::getInstance()->setWritablePath(folder_.path() + "/missing/");
  Console* console = new Console();  // it takes the writable path when it is made
  EXPECT_EQ(upload("a.txt QUJD\n", console), "can't create file!\n");
  console->release();
  EXPECT_EQ(listFolder(folder_.path()), std::vector<std::string>{});
}

TEST_F(ConsoleTest, SwipeMovesOneUnitAtATimeAlongTheLineWithBoundedSteps) {
  struct Point {
    float x, y;
  };
  struct Case {
    const char* args;
    int limit;
    std::vector<Point> moves;
  };
  const Case cases[] = {
      {"swipe 10 20 14 22", 100, {{11, 20.5f}, {12, 21}, {13, 21.5f}}},
      {"swipe 14 22 10 20", 100, {{13, 21.5f}, {12, 21}, {11, 20.5f}}},
      {"swipe 5 0 6 40.5", 100, {}},  // y is the longer side: steps of one along y
      {"swipe 0 0 1 1", 100, {}},
      {"swipe 3 3 3 3", 100, {}},
      // A swipe across 10^9 units takes as many strides as the limit allows, evenly along the line.
      {"swipe 0 0 1000000000 -1000", 4, {{2e8f, -200}, {4e8f, -400}, {6e8f, -600}, {8e8f, -800}}},
  };
  TouchRecordingView* view = TouchRecordingView::create(200, 100);
  director_->setGLView(view);
  std::vector<Point> alongY;
  for (int k = 1; k <= 40; ++k) alongY.push_back({5 + k / 40.5f, static_cast<float>(k)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    view->steps.clear();
    console_->setSwipeStepLimit(c.limit);
    EXPECT_EQ(run("touch", c.args), "");
    EXPECT_TRUE(view->steps.empty());
    update();
    float x1, y1, x2, y2;
    std::sscanf(c.args, "swipe %f %f %f %f", &x1, &y1, &x2, &y2);
    const std::vector<Point>& moves = std::string(c.args) == "swipe 5 0 6 40.5" ? alongY : c.moves;
    ASSERT_EQ(view->steps.size(), moves.size() + 2);
    EXPECT_EQ(view->steps.front().phase, "begin");
    EXPECT_EQ(view->steps.front().x, x1);
    EXPECT_EQ(view->steps.front().y, y1);
    for (size_t i = 0; i < moves.size(); ++i) {
      const auto& step = view->steps[i + 1];
      EXPECT_EQ(step.phase, "move");
      EXPECT_NEAR(step.x, moves[i].x, std::max(1e-4, std::fabs(moves[i].x) * 1e-6)) << i;
      EXPECT_NEAR(step.y, moves[i].y, 1e-4) << i;
    }
    EXPECT_EQ(view->steps.back().phase, "end");
    EXPECT_EQ(view->steps.back().x, x2);
    EXPECT_EQ(view->steps.back().y, y2);
    for (const auto& step : view->steps) EXPECT_EQ(step.id, view->steps.front().id);
  }
}

// The tap on the headless backend: through the view, the dispatcher and the scene to a node's listener.
class ConsoleTapTest : public test::GLFixture {};

TEST_F(ConsoleTapTest, TapReachesATouchListenerInTheRunningScene) {
  ::signal(SIGPIPE, SIG_DFL);
  Director* director = Director::getInstance();
  director->setGLView(test::SurfacelessGLView::createStretched(200, 100));
  Scene* scene = Scene::create();
  Node* target = TaggedNode::create();
  scene->addChild(target);
  std::vector<std::string> seen;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setBeganCallback([&seen](Touch* touch, Event*) {
    seen.push_back("began " + std::to_string(std::lround(touch->getLocation().x)) + "," +
                   std::to_string(std::lround(touch->getLocation().y)));
    return true;
  });
  listener->setEndedCallback([&seen](Touch* touch, Event*) {
    seen.push_back("ended " + std::to_string(std::lround(touch->getLocation().x)) + "," +
                   std::to_string(std::lround(touch->getLocation().y)));
  });
  director->getEventDispatcher()->addNodeListener(listener, target);
  director->runWithScene(scene);
  director->mainLoop();

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  director->getConsole()->getCommands().at("touch").callback(pair[0], "tap 50 30");
  EXPECT_EQ(drain(pair[1]), "");
  EXPECT_TRUE(seen.empty());
  director->mainLoop();
  // The view's y runs down from the top; the scene's runs up from the bottom.
  EXPECT_EQ(seen, (std::vector<std::string>{"began 50,70", "ended 50,70"}));

  ::close(pair[0]);
  ::close(pair[1]);
  Director::destroyInstance();
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

}  // namespace
}  // namespace mirelo
