// Console command lines come from whoever holds a connection: whatever the lines, each command must reply,
// refuse or do nothing without crashing, hanging or writing outside the writable folder, and the work it
// hands to the main thread must run cleanly. The input is a set of lines "command arguments"; they run on
// one end of a socket pair as a client would send them, then the main thread runs what they handed over.
//
// The GL context, the director, its view and its scene are made once per process. Each input gets a console
// of its own and an empty folder, and what the commands can change in the director is put back after it, so
// that every input starts from the same state and a finding reproduces on its own.
#include <dirent.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ioskit/GLContext.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Console.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/Scene.h"

using namespace mirelo;

namespace {

constexpr float kDesignWidth = 200;
constexpr float kDesignHeight = 100;
// The key under which the director keeps the statistics digits in its texture cache.
const char* const kStatsTextureKey = "/mr_fps_images";

class FuzzView : public GLView {
 public:
  static FuzzView* create() {
    auto* view = new FuzzView();
    view->setFrameSize(kDesignWidth, kDesignHeight);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, DesignFitPolicy::STRETCH);
    return view;
  }
  void end() override { release(); }
  bool isOpenGLReady() override { return true; }
  void swapBuffers() override {}
  void setKeyboardVisible(bool) override {}
};

class FuzzNode : public Node {
 public:
  static FuzzNode* create() {
    auto* node = new FuzzNode();
    node->init();
    node->autorelease();
    return node;
  }
};

std::string gFolder;
FuzzView* gView = nullptr;
Director::Projection gProjection = Director::Projection::DEFAULT;

void drain(int fd) {
  char buffer[4096];
  while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
}

// Whatever uploads made, so that every input starts with an empty folder.
void emptyFolder() {
  DIR* dir = ::opendir(gFolder.c_str());
  if (!dir) abort();
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") ::unlink((gFolder + "/" + name).c_str());
  }
  ::closedir(dir);
}

void removeFolder() {
  emptyFolder();
  ::rmdir(gFolder.c_str());
}

// Puts back what the commands may have changed, doing only the work an input made necessary: remaking the
// design resolution rebuilds the statistics labels and their texture, which costs more than all else here.
void restoreDirector() {
  auto* director = static_cast<DisplayLinkDirector*>(Director::getInstance());
  director->resume();
  if (director->isInvalid()) director->startAnimation();
  director->setDisplayStats(false);
  if (director->getProjection() != gProjection) director->setProjection(gProjection);
  const Size& design = gView->getDesignResolutionSize();
  if (design.width != kDesignWidth || design.height != kDesignHeight ||
      gView->getResolutionPolicy() != DesignFitPolicy::STRETCH) {
    gView->setDesignResolutionSize(kDesignWidth, kDesignHeight, DesignFitPolicy::STRETCH);
  } else if (!director->getTextureCache()->getTexture(kStatsTextureKey)) {
    director->createStatsLabel();  // a texture flush took the digits
  }
  // "fileutils" reports the path cache; "director end" only marks the director for purging at its next
  // main loop, which no input runs.
  FileUtils::getInstance()->clearPathCache();
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("IOSKIT_BACKEND", "headless", 0);
  ::setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  static std::unique_ptr<ioskit::GLContext> context = ioskit::GLContext::create(ioskit::GLContext::API::ES2);
  if (!context || !ioskit::GLContext::setCurrent(context.get())) abort();

  // In memory where there is a memory file system: every upload is synced before it takes its name.
  char inMemory[] = "/dev/shm/mirelo-fuzz-console-XXXXXX";
  char onDisk[] = "/tmp/mirelo-fuzz-console-XXXXXX";
  const char* folder = ::mkdtemp(inMemory);
  if (!folder) folder = ::mkdtemp(onDisk);
  if (!folder) abort();
  gFolder = folder;
  std::atexit(removeFolder);
  FileUtils::getInstance()->setWritablePath(gFolder + "/");

  // A running scene with a node that claims touches, so that simulated touches travel the whole way.
  Director* director = Director::getInstance();
  gView = FuzzView::create();
  director->setGLView(gView);
  gProjection = director->getProjection();
  Scene* scene = Scene::create();
  Node* node = FuzzNode::create();
  node->addChild(FuzzNode::create());
  scene->addChild(node);
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setBeganCallback([](Touch*, Event*) { return true; });
  listener->setMovedCallback([](Touch*, Event*) {});
  listener->setEndedCallback([](Touch*, Event*) {});
  director->getEventDispatcher()->addNodeListener(listener, node);
  director->runWithScene(scene);
  director->mainLoop();
  restoreDirector();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;  // every line must fit the socket's buffers
  Director* director = Director::getInstance();
  Console* console = new Console();
  // Long swipes are bounded anyway; a small bound keeps each run short.
  console->setSwipeStepLimit(64);

  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) abort();
  int fd = pair[0];
  const int peer = pair[1];

  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size() && fd >= 0) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(start, end - start);
    start = end + 1;

    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    std::string args = space == std::string::npos ? "" : line.substr(space + 1);
    const auto command = console->getCommands().find(name);
    if (command == console->getCommands().end()) continue;
    if (name == "upload") {
      // The upload reads its name and data from the connection itself, up to the end of the line.
      const std::string rest = args + "\n";
      if (::send(peer, rest.data(), rest.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(rest.size())) abort();
      args.clear();
    }
    command->second.callback(fd, args);
    drain(peer);
    if (name == "exit") fd = -1;  // the connection is over
  }
  // The main thread's share, then the state back to where every run starts.
  director->getScheduler()->update(0);
  drain(peer);
  restoreDirector();

  if (fd >= 0) ::close(fd);
  ::close(peer);
  console->release();
  emptyFolder();
  return 0;
}
