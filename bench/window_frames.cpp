// Frames in a real window: the sdl backend under an X display (./dev bench starts a virtual one). The
// engine draws an empty scene and 1,000 / 5,000 / 20,000 moving sprites, once as self-drawing Sprites and
// once as the children of SpriteBatchNodes, and the plain GLES2 program window_plain draws the same scene
// into a window of the same size, each case in a process of its own and the cases interleaved over several
// rounds. Both run with the environment a user has: no allocator setting. The tables give wall and
// main-thread CPU time per frame, the engine's over the plain program's; the same against the plain
// program run with the heap setting the engine makes for itself at launch (labelled so: without it the
// plain program's frames are mostly its heap going back and forth to the system); the heap allocations
// and frees per steady frame (the engine's own apart from the GL driver's); the brk, mmap and munmap
// system calls per frame of both programs (with strace, where it is installed) and the peak resident
// sizes. Then the start-up of the shell (the platform's launch path with a coloured scene) to its first
// presented frame, with an empty and with a warm shader cache; the close of the game's window, when the
// game is built beside it; and first of all a check that the window shows exactly what the engine drew.
//
//   bench_window_frames [--rounds N] [--scenes TEXT]
//                                             the whole run; --scenes keeps the scenes whose name holds
//                                             TEXT ("Sprite", "batch", "5,000", ...)
//   bench_window_frames --check               only the check that the window shows the engine's frame
//   bench_window_frames --startup PROGRAM ARG...
//                                             start-up of another program on the platform layer instead of
//                                             the shell (any program that presents through ioskit)
//   bench_window_frames --close PROGRAM ARG...
//                                             only the close of a program's window (5 closes)
// Without a display it says so and stops. Internal: --case engine|shell|check, run by the driver; the
// engine case takes --sprites N, --batch, --frames N and --heap (count the heap instead of timing).
#include <GLES2/gl2.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/Clock.h"
#include "bench/support/HeapCounter.h"
#include "bench/window/WindowScene.h"
#include "ioskit/Application.h"
#include "ioskit/Bitmap.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/platform/Application.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/GLViewImpl.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/ios/AppController.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"
#include "mirelo/platform/ios/MREAGLView.h"
#include "mirelo/platform/ios/MRES2Renderer.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteBatchNode.h"
#include "mirelo/scene/SpriteFrame.h"

// Last: Xlib's macros (None, Status, ...) would otherwise rewrite the engine's own names.
#ifdef MIRELO_BENCH_X11
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

extern char** environ;

namespace {

using namespace windowbench;
using benchclock::monotonicMs;
using benchclock::threadCpuMs;

// ---------------------------------------------------------------------------------------------------------
// The engine's side: an application launched as the game is (the platform makes AppController by name).

// With BENCH_STARTUP_MARKS set, a line on the monotonic clock at each step of the start-up, so that a
// slow start can be taken apart: process start to main, the platform's window and context, the engine's
// director and view, the scene, the first frame.
void mark(const char* what) {
  static const bool on = std::getenv("BENCH_STARTUP_MARKS") != nullptr;
  if (!on) return;
  std::fprintf(stderr, "mark %s at %.3f ms\n", what, monotonicMs());
}

class WindowApp : public mirelo::Application {
 public:
  int sprites = 0;
  bool batched = false;
  bool colourLayer = false;
  bool rgb565 = false;
  std::vector<mirelo::Sprite*> placed;

  bool applicationDidFinishLaunching() override {
    using namespace mirelo;
    mark("launching");
    Director* director = Director::getInstance();
    GLView* view = director->getGLView();
    const Size frame = view->getFrameSize();
    view->setDesignResolutionSize(frame.width, frame.height, DesignFitPolicy::STRETCH);
    director->setAnimationInterval(1.0 / 60);
    Scene* scene = Scene::create();
    if (colourLayer) scene->addChild(LayerColor::create(ColorRGBA(30, 120, 60, 255)));
    if (sprites > 0) {
      // Through an image with premultiplied alpha, as a game's image files come: the sprites blend as
      // the plain program does.
      const std::vector<unsigned char> pixels = sheetPixels();
      auto* image = new Image();
      image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), kSheet, kSheet, 8, true);
      auto* texture = new Texture2D();
      texture->initFromImage(image);
      image->release();
      std::vector<SpriteFrame*> frames;
      for (int cell = 0; cell < kCells; ++cell) {
        const float x = static_cast<float>(cell % (kSheet / kCell) * kCell);
        const float y = static_cast<float>(cell / (kSheet / kCell) * kCell);
        frames.push_back(
            SpriteFrame::create(texture, Rect(x, y, kCell, kCell), false, Vec2(), Size(kCell, kCell)));
      }
      // Batched, the sprites are shared out over as few batch nodes as hold them: an atlas's 16-bit
      // indices reach 16,384 quads.
      std::vector<SpriteBatchNode*> batches;
      if (batched) {
        const int count = (sprites + kMaxAtlasQuads - 1) / kMaxAtlasQuads;
        for (int b = 0; b < count; ++b) {
          batches.push_back(SpriteBatchNode::createFromTexture(texture, (sprites + count - 1) / count));
          scene->addChild(batches.back());
        }
      }
      for (int i = 0; i < sprites; ++i) {
        Sprite* sprite = Sprite::createFromFrame(frames[static_cast<size_t>(cellOf(i))]);
        Node* parent =
            batched ? static_cast<Node*>(
                          batches[static_cast<size_t>(i) * batches.size() / static_cast<size_t>(sprites)])
                    : scene;
        parent->addChild(sprite);
        placed.push_back(sprite);
      }
      texture->release();
      move(0);
    }
    director->runWithScene(scene);
    mark("scene made");
    return true;
  }
  void applicationDidEnterBackground() override { mirelo::Director::getInstance()->stopAnimation(); }
  void applicationWillEnterForeground() override { mirelo::Director::getInstance()->startAnimation(); }
  void chooseGLContextAttributes() override {
    mark("window open");
    mirelo::GLView::setGLContextAttributes(rgb565 ? mirelo::GLContextAttributes{5, 6, 5, 0, 24, 8}
                                                  : mirelo::GLContextAttributes{8, 8, 8, 8, 24, 8});
  }

  void move(long frame) {
    for (size_t i = 0; i < placed.size(); ++i) {
      float x = 0, y = 0;
      centreAt(static_cast<int>(i), frame, x, y);
      placed[i]->setPosition(mirelo::Vec2(x, y));
    }
  }
};

WindowApp* gApp = nullptr;

// The driver's share of the engine's frame: its draw calls, timed through the engine's GL table.
double gDrawCallsMs = 0;
decltype(mirelo::GLFunctions::drawElements) gRealDrawElements = nullptr;
void GL_APIENTRY timedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  const double start = threadCpuMs();
  gRealDrawElements(mode, count, type, indices);
  gDrawCallsMs += threadCpuMs() - start;
}

WindowApp* launch(int sprites, bool batched, bool colourLayer, bool rgb565) {
  gApp = new WindowApp();
  gApp->sprites = sprites;
  gApp->batched = batched;
  gApp->colourLayer = colourLayer;
  gApp->rgb565 = rgb565;
  mirelo::AppController::registerClass();
  if (!ioskit::Application::launch(mirelo::AppController::kClassName)) {
    std::fprintf(stderr, "bench_window_frames: the application did not launch\n");
    return nullptr;
  }
  return gApp;
}

mirelo::MRES2Renderer* surface() {
  auto* view = static_cast<mirelo::GLViewImpl*>(mirelo::Director::getInstance()->getGLView());
  return view && view->getMREAGLView() ? view->getMREAGLView()->renderer() : nullptr;
}

// Heap allocations and frees per steady frame: the engine's frames as runEngine draws them, counted
// instead of timed. Prints one HEAP line, then the engine's own call sites that allocated (HEAPSITE).
int countEngineHeap(WindowApp* app, long frames) {
  for (long frame = 1; frame <= kWarmupFrames; ++frame) {
    app->move(frame);
    ioskit::Application::refreshOnce();
  }
  benchheap::start();
  for (long frame = kWarmupFrames + 1; frame <= kWarmupFrames + frames; ++frame) {
    app->move(frame);
    ioskit::Application::refreshOnce();
  }
  const benchheap::Counts counts = benchheap::stop();
  std::printf("HEAP frames=%ld %s\n", frames, benchheap::perFrame(counts, frames).c_str());
  for (const auto& [site, count] : counts.ourSites)
    std::printf("HEAPSITE %s %lld\n", site.c_str(), static_cast<long long>(count));
  return 0;
}

// Frames of the engine, each one refresh of the platform's loop without its 60 Hz pacing.
int runEngine(int sprites, bool batched, long frames, bool heap) {
  WindowApp* app = launch(sprites, batched, false, false);
  if (!app) return 1;
  if (heap) return countEngineHeap(app, frames);
  if (!surface() || !surface()->drawsIntoWindow())
    std::fprintf(stderr, "bench_window_frames: the engine presents through a copy\n");
  // Where the main thread's time goes within a frame, from the director's own events: moving the sprites;
  // the scene, from the platform's event poll to the end of the scene's render (scheduler, clear, visit,
  // vertices and upload; the draw calls apart, as the driver's); what the director renders after the scene;
  // presenting.
  gRealDrawElements = mirelo::gl().drawElements;
  mirelo::gl().drawElements = timedDrawElements;
  double mark = 0, moving = 0, visiting = 0, rendering = 0, presenting = 0;
  bool measuring = false;
  mirelo::EventDispatcher* events = mirelo::Director::getInstance()->getEventDispatcher();
  auto* afterVisit = events->addCustomListener("director_after_visit", [&](mirelo::EventCustom*) {
    const double now = threadCpuMs();
    if (measuring) visiting += now - mark;
    mark = now;
  });
  auto* afterDraw = events->addCustomListener("director_after_draw", [&](mirelo::EventCustom*) {
    const double now = threadCpuMs();
    if (measuring) rendering += now - mark;
    mark = now;
  });
  FrameMeter meter;
  for (long frame = 1; frame <= kWarmupFrames + frames; ++frame) {
    if (frame == kWarmupFrames + 1) {
      meter.start();
      measuring = true;
      gDrawCallsMs = 0;
    }
    double start = threadCpuMs();
    app->move(frame);
    mark = threadCpuMs();
    if (measuring) moving += mark - start;
    ioskit::Application::refreshOnce();
    if (measuring) presenting += threadCpuMs() - mark;
  }
  meter.report(frames);
  events->removeListener(afterVisit);
  events->removeListener(afterDraw);
  mirelo::gl().drawElements = gRealDrawElements;
  const double n = static_cast<double>(frames);
  std::printf("SPLIT move_ms=%.4f scene_ms=%.4f draw_ms=%.4f after_scene_ms=%.4f present_ms=%.4f\n",
              moving / n, (visiting - gDrawCallsMs) / n, gDrawCallsMs / n, rendering / n, presenting / n);
  return 0;
}

// The application shell as the game starts it: Application::main with IOSKIT_FRAMES refreshes.
int runShell(int argc, char** argv) {
  mark("main");
  gApp = new WindowApp();
  gApp->colourLayer = true;
  mirelo::AppController::registerClass();
  return ioskit::Application::main(argc, argv, mirelo::AppController::kClassName);
}

// Reads back what the engine drew (its framebuffer, just before the present) and what the window shows
// after it (the X server's copy of the window), and compares them pixel for pixel.
int runCheck(bool rgb565, const char* pngPath) {
#ifdef MIRELO_BENCH_X11
  WindowApp* app = launch(1000, false, true, rgb565);
  if (!app) return 1;
  for (long frame = 1; frame <= 3; ++frame) {
    app->move(frame);
    ioskit::Application::refreshOnce();
  }
  std::vector<unsigned char> drawn(static_cast<size_t>(kWidth) * kHeight * 4);
  bool captured = false;
  auto* listener = mirelo::Director::getInstance()->getEventDispatcher()->addCustomListener(
      "director_after_draw", [&](mirelo::EventCustom*) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
        captured = true;
      });
  app->move(4);
  ioskit::Application::refreshOnce();
  mirelo::Director::getInstance()->getEventDispatcher()->removeListener(listener);
  const bool direct = surface() && surface()->drawsIntoWindow();

  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!captured || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "bench_window_frames: no frame or no X11 window to compare\n");
    return 1;
  }
  XImage* image =
      XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "bench_window_frames: the window cannot be read\n");
    return 1;
  }
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return static_cast<int>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
  };
  ioskit::Bitmap shown(kWidth, kHeight);
  long differing = 0;
  int maxDifference = 0;
  std::map<unsigned long, int> colours;
  // Reading a 5- or 6-bit channel back and copying it into an 8-bit texture may round one step apart.
  const int tolerance = rgb565 ? 1 : 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int window[3] = {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                             channel(pixel, image->blue_mask)};
      // GL rows run bottom up, the window's top down.
      const unsigned char* engine = &drawn[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(window[c] - engine[c]));
      differing += worst > tolerance;
      maxDifference = std::max(maxDifference, worst);
      if (colours.size() < 64) ++colours[pixel & 0xffffff];
      shown.setPixel(x, y,
                     {static_cast<uint8_t>(window[0]), static_cast<uint8_t>(window[1]),
                      static_cast<uint8_t>(window[2]), 255});
    }
  }
  XDestroyImage(image);
  if (pngPath && *pngPath) shown.writePNG(pngPath);
  std::printf("CHECK path=%s pixels=%d differing=%ld (by more than %d) max_difference=%d colours=%zu\n",
              direct ? "direct" : "copy", kWidth * kHeight, differing, tolerance, maxDifference,
              colours.size());
  return differing == 0 && colours.size() > 8 ? 0 : 1;
#else
  (void)rgb565, (void)pngPath;
  std::printf("CHECK unavailable: built without X11\n");
  return 1;
#endif
}

// ---------------------------------------------------------------------------------------------------------
// The driver.

struct Child {
  int status = -1;
  std::string out, err;
  double startMs = 0;  // monotonic, just before the child was started
  long peakRssKb = 0;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts a program with the given environment (the whole of it), its standard output and error written to
// the given files; startMs, when given, is stamped on the monotonic clock just before the fork. The child's
// pid, or -1.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& outPath, const std::string& errPath, double* startMs = nullptr) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::fflush(nullptr);
  if (startMs) *startMs = monotonicMs();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Runs a program with extra environment entries; its output goes to files read afterwards.
Child run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  Child child;
  const std::string dir =
      std::filesystem::temp_directory_path() / ("bench-window-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string outPath = dir + "/out", errPath = dir + "/err";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& extra : extraEnv) {
    const std::string key = extra.substr(0, extra.find('=') + 1);
    env.erase(
        std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(key, 0) == 0; }),
        env.end());
    env.push_back(extra);
  }
  const pid_t pid = spawn(args, env, outPath, errPath, &child.startMs);
  rusage usage{};
  if (pid > 0) wait4(pid, &child.status, 0, &usage);
  child.peakRssKb = usage.ru_maxrss;
  child.out = readAll(outPath);
  child.err = readAll(errPath);
  std::filesystem::remove_all(dir);
  return child;
}

// The key=value pairs of the child's line that starts with the tag ("RESULT" or "SPLIT").
std::map<std::string, double> resultOf(const std::string& out, const std::string& tag = "RESULT") {
  std::map<std::string, double> values;
  const size_t at = out.find(tag + " ");
  if (at == std::string::npos) return values;
  const size_t from = at + tag.size() + 1;
  std::istringstream line(out.substr(from, out.find('\n', at) - from));
  std::string pair;
  while (line >> pair) {
    const size_t eq = pair.find('=');
    if (eq != std::string::npos) values[pair.substr(0, eq)] = std::atof(pair.c_str() + eq + 1);
  }
  return values;
}

std::string loadAverage() {
  std::string text = readAll("/proc/loadavg");
  std::istringstream in(text);
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// CPU seconds the X server has used so far, when the driver was told its process (BENCH_X_SERVER_PID).
double xServerCpuMs() {
  const char* pid = std::getenv("BENCH_X_SERVER_PID");
  if (!pid || !*pid) return -1;
  std::string stat = readAll(std::string("/proc/") + pid + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i == 14 || i == 15) ticks += std::atof(field.c_str());
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Range {
  std::vector<double> values;
  double median() const {
    if (values.empty()) return 0;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  std::string text(int decimals = 2) const {
    if (values.empty()) return "-";
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.*f [%.*f-%.*f]", decimals, median(), decimals,
                  *std::min_element(values.begin(), values.end()), decimals,
                  *std::max_element(values.begin(), values.end()));
    return buffer;
  }
};

// Whether a program can be found on the PATH.
bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// What the engine sets for its own heap at launch (ioskit::Application), as the C library's tunable: the
// plain program's third column runs with it.
const char* const kKeptHeap = "GLIBC_TUNABLES=glibc.malloc.trim_threshold=33554432";

std::string selfPath() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

bool check(const char* label, bool rgb565) {
  std::vector<std::string> args = {selfPath(), "--case", "check"};
  if (rgb565) args.push_back("--rgb565");
  const Child child = run(args, {"IOSKIT_BACKEND=sdl"});
  const size_t at = child.out.find("CHECK ");
  const std::string line = at == std::string::npos ? child.err : child.out.substr(at + 6);
  const bool ok = child.status == 0;
  std::printf("window check, %s: %s %s", label, ok ? "ok:" : "FAILED:", line.c_str());
  if (line.empty() || line.back() != '\n') std::printf("\n");
  return ok;
}

#ifdef MIRELO_BENCH_X11
// Closing a program's window as a window manager asks for it (WM_DELETE_WINDOW): from the request to the
// window gone from the screen, and to the process ended. The program runs as a new user would run it: a
// home folder of its own, the rest of the environment as it is.
bool gXErrorSeen = false;
int noteXError(Display*, XErrorEvent*) {
  gXErrorSeen = true;
  return 0;
}

// The viewable top-level window whose _NET_WM_PID is the process's; 0 when there is none (yet).
::Window windowOf(Display* display, pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data && items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

struct CloseTimes {
  double goneMs = -1, endedMs = -1;
  int status = -1;
};

CloseTimes closeOnce(Display* display, const std::vector<std::string>& program) {
  CloseTimes times;
  const std::string home =
      std::filesystem::temp_directory_path() / ("bench-window-close-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
        entry.rfind("XDG_DATA_HOME=", 0) == 0 || entry.rfind("XDG_CACHE_HOME=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("HOME=" + home);
  const pid_t pid = spawn(program, env, "/dev/null", "/dev/null");
  if (pid < 0) return times;
  auto pause = [](double ms) {
    const timespec t{0, static_cast<long>(ms * 1e6)};
    nanosleep(&t, nullptr);
  };
  ::Window window = 0;
  for (double waited = 0; !window && waited < 60000; waited += 20) {
    pause(20);
    if (waitpid(pid, &times.status, WNOHANG) == pid) break;
    window = windowOf(display, pid);
  }
  // Launched: the window shows a picture (its first frame is drawn), and a second more for the first screen.
  bool drawn = false;
  for (double waited = 0; window && !drawn && waited < 60000; waited += 50) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) break;
    if (XImage* centre = XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1,
                                   AllPlanes, ZPixmap)) {
      drawn = (XGetPixel(centre, 0, 0) & 0xffffff) != 0;
      XDestroyImage(centre);
    }
    if (!drawn) pause(50);
  }
  if (window && drawn) {
    pause(1000);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &request);
    XSync(display, False);
    const double sent = monotonicMs();
    while ((times.goneMs < 0 || times.endedMs < 0) && monotonicMs() - sent < 10000) {
      const double now = monotonicMs();
      if (times.goneMs < 0) {
        XWindowAttributes attributes;
        gXErrorSeen = false;
        const Status known = XGetWindowAttributes(display, window, &attributes);
        if (!known || gXErrorSeen || attributes.map_state != IsViewable) times.goneMs = now - sent;
      }
      if (times.endedMs < 0 && waitpid(pid, &times.status, WNOHANG) == pid) times.endedMs = now - sent;
      pause(0.5);
    }
  }
  if (times.endedMs < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &times.status, 0);
  }
  std::filesystem::remove_all(home);
  return times;
}

bool measureClose(const std::vector<std::string>& program, int runs) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::printf("close: the X display cannot be opened\n");
    return false;
  }
  XSetErrorHandler(noteXError);
  Range gone, ended;
  bool ok = true;
  for (int n = 0; n < runs; ++n) {
    const CloseTimes times = closeOnce(display, program);
    if (times.goneMs < 0 || times.endedMs < 0 || !WIFEXITED(times.status) || WEXITSTATUS(times.status) != 0) {
      std::printf("close run %d failed: window gone %.1f ms, ended %.1f ms, status 0x%x\n", n, times.goneMs,
                  times.endedMs, times.status);
      ok = false;
      continue;
    }
    gone.values.push_back(times.goneMs);
    ended.values.push_back(times.endedMs);
  }
  XCloseDisplay(display);
  std::printf("  %s, %d closes: window gone %s ms, process ended %s ms after the request; load now %s\n",
              std::filesystem::path(program[0]).filename().c_str(), runs, gone.text(1).c_str(),
              ended.text(1).c_str(), loadAverage().c_str());
  return ok;
}
#endif

// The system calls with which the C library's heap (and anything else) takes and gives back memory, per
// frame: two runs under strace that differ only in their number of frames, so that start-up and shut-down
// cancel out. args(frames) gives the command line.
std::map<std::string, double> memoryCallsPerFrame(const std::function<std::vector<std::string>(long)>& args) {
  constexpr long kShort = 60, kLong = 240;
  std::map<std::string, double> perFrame;
  const std::string log =
      std::filesystem::temp_directory_path() / ("bench-window-strace-" + std::to_string(getpid()));
  std::map<std::string, double> calls[2];
  for (int n = 0; n < 2; ++n) {
    std::vector<std::string> command = {"strace", "-f", "-c", "-e", "trace=brk,mmap,munmap", "-o", log};
    for (const std::string& arg : args(n ? kLong : kShort)) command.push_back(arg);
    const Child child = run(command, {"IOSKIT_BACKEND=sdl"});
    if (child.status != 0) return {};
    // The summary's rows: % time, seconds, usecs/call, calls, [errors,] syscall.
    std::istringstream rows(readAll(log));
    for (std::string row; std::getline(rows, row);) {
      std::istringstream fields(row);
      std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
      if (field.size() >= 5 && (field.back() == "brk" || field.back() == "mmap" || field.back() == "munmap"))
        calls[n][field.back()] = std::atof(field[3].c_str());
    }
  }
  std::filesystem::remove(log);
  for (const char* name : {"brk", "mmap", "munmap"})
    perFrame[name] = (calls[1][name] - calls[0][name]) / static_cast<double>(kLong - kShort);
  return perFrame;
}

int drive(int rounds, const std::string& scenes, const std::vector<std::string>& startupProgram) {
  std::printf("window benchmark: %dx%d, display %s, load %s\n", kWidth, kHeight, std::getenv("DISPLAY"),
              loadAverage().c_str());
  const std::string plain = (std::filesystem::path(selfPath()).parent_path() / "window_plain").string();
  bool ok = true;
  if (startupProgram.empty()) {
    ok &= check("RGBA8, drawn into the window", false);
    ok &= check("RGB565, copied to the window", true);

    struct Case {
      std::string name;
      int sprites;
      bool batched;
      // By side: the engine, the plain program, the plain program with its heap kept.
      Range wall[3], thread[3], process[3], rss[3], xServer[3], wallRatio[3], cpuRatio[3];
      std::map<std::string, Range> split[3];
    };
    const char* const sideNames[3] = {"engine", "plain", "plain, heap kept"};
    std::vector<Case> cases;
    cases.push_back({"empty scene", 0, false});
    for (bool batched : {false, true}) {
      for (int sprites : {1000, 5000, 20000}) {
        const std::string count = sprites == 1000 ? "1,000" : sprites == 5000 ? "5,000" : "20,000";
        cases.push_back({count + (batched ? " batch node" : " Sprite"), sprites, batched});
      }
    }
    cases.erase(std::remove_if(cases.begin(), cases.end(),
                               [&](const Case& c) { return c.name.find(scenes) == std::string::npos; }),
                cases.end());
    auto engineArgs = [&](const Case& c, long frames) {
      std::vector<std::string> args = {selfPath(),
                                       "--case",
                                       "engine",
                                       "--sprites",
                                       std::to_string(c.sprites),
                                       "--frames",
                                       std::to_string(frames)};
      if (c.batched) args.push_back("--batch");
      return args;
    };
    auto plainArgs = [&](const Case& c, long frames) {
      return std::vector<std::string>{plain, std::to_string(c.sprites), std::to_string(frames)};
    };
    for (int round = 0; round < rounds; ++round) {
      for (Case& c : cases) {
        double wall[3] = {}, cpu[3] = {};
        for (int side = 0; side < 3; ++side) {
          const std::vector<std::string> args =
              side == 0 ? engineArgs(c, kMeasuredFrames) : plainArgs(c, kMeasuredFrames);
          std::vector<std::string> environment = {"IOSKIT_BACKEND=sdl"};
          if (side == 2) environment.push_back(kKeptHeap);
          const double xBefore = xServerCpuMs();
          const Child child = run(args, environment);
          const double xAfter = xServerCpuMs();
          auto r = resultOf(child.out);
          if (child.status != 0 || r.empty()) {
            std::printf("%s (%s) failed: %s\n", c.name.c_str(), sideNames[side], child.err.c_str());
            ok = false;
            continue;
          }
          if (!child.err.empty())
            std::printf("%s (%s) said: %s", c.name.c_str(), sideNames[side], child.err.c_str());
          wall[side] = r["wall_ms"];
          cpu[side] = r["thread_cpu_ms"];
          c.wall[side].values.push_back(r["wall_ms"]);
          c.thread[side].values.push_back(r["thread_cpu_ms"]);
          c.process[side].values.push_back(r["process_cpu_ms"]);
          c.rss[side].values.push_back(r["peak_rss_kb"] / 1024.0);
          for (const auto& [part, ms] : resultOf(child.out, "SPLIT"))
            c.split[side][part].values.push_back(ms);
          if (xBefore >= 0 && xAfter >= 0)
            c.xServer[side].values.push_back((xAfter - xBefore) /
                                             static_cast<double>(kWarmupFrames + kMeasuredFrames));
        }
        for (int side = 1; side < 3; ++side) {
          if (wall[0] > 0 && wall[side] > 0) c.wallRatio[side].values.push_back(wall[0] / wall[side]);
          if (cpu[0] > 0 && cpu[side] > 0) c.cpuRatio[side].values.push_back(cpu[0] / cpu[side]);
        }
      }
    }
    std::printf(
        "\nper frame, median [min-max] of %d rounds of %ld frames (after %ld unmeasured); load now %s\n",
        rounds, kMeasuredFrames, kWarmupFrames, loadAverage().c_str());
    std::printf("%-18s | %-22s %-22s %-18s | %-22s %-22s %-18s\n", "scene", "engine wall ms", "plain wall ms",
                "wall engine/plain", "engine main CPU ms", "plain main CPU ms", "CPU engine/plain");
    for (const Case& c : cases)
      std::printf("%-18s | %-22s %-22s %-18s | %-22s %-22s %-18s\n", c.name.c_str(),
                  c.wall[0].text(3).c_str(), c.wall[1].text(3).c_str(), c.wallRatio[1].text().c_str(),
                  c.thread[0].text(3).c_str(), c.thread[1].text(3).c_str(), c.cpuRatio[1].text().c_str());
    // The plain program gives the top of its heap back to the system and takes it again every frame (in
    // most heap layouts; see the system calls below), as the engine did before it kept its heap at launch.
    // Run with the same setting, it shows what drawing the frames costs each program.
    std::printf(
        "\nthe same against the plain program with its heap kept as the engine keeps its own (%s), same "
        "rounds\n",
        kKeptHeap);
    std::printf("%-18s | %-22s %-18s | %-22s %-18s\n", "scene", "kept plain wall ms", "wall engine/plain",
                "kept plain main CPU ms", "CPU engine/plain");
    for (const Case& c : cases)
      std::printf("%-18s | %-22s %-18s | %-22s %-18s\n", c.name.c_str(), c.wall[2].text(3).c_str(),
                  c.wallRatio[2].text().c_str(), c.thread[2].text(3).c_str(), c.cpuRatio[2].text().c_str());
    std::printf("\nmain-thread CPU per part of a frame, ms (median)\n");
    for (const Case& c : cases) {
      for (int side = 0; side < 3; ++side) {
        std::printf("%-18s %-17s", c.name.c_str(), sideNames[side]);
        for (const auto& [part, range] : c.split[side])
          std::printf("  %s %.3f", part.c_str(), range.median());
        std::printf("\n");
      }
    }
    std::printf("\n%-18s | %-22s %-22s | %-22s %-22s | %-20s %-20s\n", "scene", "engine process CPU ms",
                "plain process CPU ms", "engine X server CPU ms", "plain X server CPU ms",
                "engine peak RSS MB", "plain peak RSS MB");
    for (const Case& c : cases)
      std::printf("%-18s | %-22s %-22s | %-22s %-22s | %-20s %-20s\n", c.name.c_str(),
                  c.process[0].text(3).c_str(), c.process[1].text(3).c_str(), c.xServer[0].text(3).c_str(),
                  c.xServer[1].text(3).c_str(), c.rss[0].text(1).c_str(), c.rss[1].text(1).c_str());

    // Counts, which do not depend on the machine's load: one run of each engine scene with the heap
    // counted, and the memory system calls of both programs.
    constexpr long kCountedFrames = 100;
    std::printf(
        "\nengine heap per steady frame (%ld frames after %ld): allocations / frees by whose code asked\n",
        kCountedFrames, kWarmupFrames);
    std::printf("%-18s | %-18s %-18s %-18s\n", "scene", "engine", "GL driver", "other libraries");
    std::vector<std::string> sites;
    for (const Case& c : cases) {
      std::vector<std::string> args = engineArgs(c, kCountedFrames);
      args.push_back("--heap");
      const Child child = run(args, {"IOSKIT_BACKEND=sdl"});
      auto r = resultOf(child.out, "HEAP");
      if (child.status != 0 || r.empty()) {
        std::printf("%s: the heap count failed: %s\n", c.name.c_str(), child.err.c_str());
        ok = false;
        continue;
      }
      auto pair = [&](const char* who) {
        char text[48];
        std::snprintf(text, sizeof text, "%.2f / %.2f", r[std::string(who) + "_allocs"],
                      r[std::string(who) + "_frees"]);
        return std::string(text);
      };
      std::printf("%-18s | %-18s %-18s %-18s\n", c.name.c_str(), pair("ours").c_str(), pair("driver").c_str(),
                  pair("other").c_str());
      std::istringstream lines(child.out);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("HEAPSITE ", 0) == 0) sites.push_back(c.name + ": " + line.substr(9));
      }
    }
    if (!sites.empty()) {
      std::printf(
          "the engine's call sites that allocated (addr2line -e build/bench/bin/... OFFSET), count:\n");
      for (const std::string& site : sites) std::printf("  %s\n", site.c_str());
    }
    if (onPath("strace")) {
      std::printf("\nbrk / mmap / munmap system calls per frame (strace, the difference of two runs)\n");
      std::printf("%-18s | %-24s | %-24s\n", "scene", "engine", "plain");
      for (const Case& c : cases) {
        const auto engine = memoryCallsPerFrame([&](long frames) { return engineArgs(c, frames); });
        const auto baseline = memoryCallsPerFrame([&](long frames) { return plainArgs(c, frames); });
        auto text = [](const std::map<std::string, double>& calls) {
          if (calls.empty()) return std::string("failed");
          char buffer[64];
          std::snprintf(buffer, sizeof buffer, "%.2f / %.2f / %.2f", calls.at("brk"), calls.at("mmap"),
                        calls.at("munmap"));
          return std::string(buffer);
        };
        std::printf("%-18s | %-24s | %-24s\n", c.name.c_str(), text(engine).c_str(), text(baseline).c_str());
      }
    } else {
      std::printf("\nno system call counts: strace is not installed\n");
    }
  }

  // Start-up: from just before the process is started to its first presented frame, as it reports it
  // (ioskit with IOSKIT_LOG_FIRST_FRAME); the plain program beside it for the floor of the platform.
  std::vector<std::string> program = startupProgram;
  if (program.empty()) program = {selfPath(), "--case", "shell"};
  const std::string cacheRoot =
      std::filesystem::temp_directory_path() / ("bench-window-cache-" + std::to_string(getpid()));
  const int runs = 5;
  std::printf(
      "\nstart to first presented frame, %d runs each (the X display and its libraries already in use)\n",
      runs);
  for (const auto& launched : {program, std::vector<std::string>{plain, "0", "0"}}) {
    Range startup[2], startupRss[2];
    // The shell's own steps (BENCH_STARTUP_MARKS), in the order they came, cold runs only.
    std::vector<std::pair<std::string, Range>> steps;
    for (int warm = 0; warm < 2; ++warm) {
      for (int n = warm ? -1 : 0; n < runs; ++n) {
        // Cold: an empty shader cache for every run; warm: one cache, filled by an unmeasured first run.
        const std::string cache = cacheRoot + (warm ? "/warm" : "/cold" + std::to_string(n));
        const Child child =
            run(launched, {"IOSKIT_BACKEND=sdl", "IOSKIT_FRAMES=1", "IOSKIT_LOG_FIRST_FRAME=1",
                           "BENCH_STARTUP_MARKS=1", "MESA_SHADER_CACHE_DIR=" + cache});
        const size_t at = child.err.find("first frame presented at ");
        if (at == std::string::npos) {
          std::printf("start-up run failed: %s\n", child.err.c_str());
          ok = false;
          break;
        }
        if (n < 0) continue;
        const double presented = std::atof(child.err.c_str() + at + std::strlen("first frame presented at "));
        startup[warm].values.push_back(presented - child.startMs);
        if (!warm) {
          std::istringstream lines(child.err);
          std::string line;
          double previous = child.startMs;
          size_t step = 0;
          while (std::getline(lines, line)) {
            const size_t name = line.find("mark "), stamp = line.find(" at ");
            const bool first = line.find("first frame presented at ") != std::string::npos;
            if ((name == std::string::npos || stamp == std::string::npos) && !first) continue;
            const std::string label = first ? "first frame" : line.substr(name + 5, stamp - name - 5);
            const double at = std::atof(line.c_str() + (first ? line.find("presented at ") + 13 : stamp + 4));
            if (steps.size() <= step) steps.emplace_back(label, Range{});
            steps[step++].second.values.push_back(at - previous);
            previous = at;
          }
        }
        startupRss[warm].values.push_back(static_cast<double>(child.peakRssKb) / 1024.0);
      }
    }
    std::filesystem::remove_all(cacheRoot);
    std::printf("  %s:\n", std::filesystem::path(launched[0]).filename().c_str());
    std::printf("    empty shader cache: %s ms, peak RSS %s MB\n", startup[0].text(1).c_str(),
                startupRss[0].text(1).c_str());
    std::printf("    warm shader cache:  %s ms, peak RSS %s MB\n", startup[1].text(1).c_str(),
                startupRss[1].text(1).c_str());
    if (steps.size() > 1) {
      std::printf("    steps, ms since the one before (empty cache):");
      for (const auto& [label, range] : steps) std::printf("  %s %s", label.c_str(), range.text(1).c_str());
      std::printf("\n");
    }
  }
#ifdef MIRELO_BENCH_X11
  // The game's own close, when it is built beside this program.
  const std::string game = (std::filesystem::path(selfPath()).parent_path() / "pelvarin").string();
  if (startupProgram.empty() && std::filesystem::exists(game)) {
    std::printf("\nclosing the window (WM_DELETE_WINDOW)\n");
    ok &= measureClose({game}, 5);
  }
#endif
  std::printf("load now %s\n", loadAverage().c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode;
  int sprites = 0, rounds = 3;
  long frames = kMeasuredFrames;
  bool rgb565 = false, batched = false, heap = false;
  std::string scenes;
  const char* png = nullptr;
  std::vector<std::string> startupProgram, closeProgram;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--case" && hasValue)
      mode = argv[++i];
    else if (arg == "--sprites" && hasValue)
      sprites = std::atoi(argv[++i]);
    else if (arg == "--frames" && hasValue)
      frames = std::atol(argv[++i]);
    else if (arg == "--rounds" && hasValue)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--batch")
      batched = true;
    else if (arg == "--heap")
      heap = true;
    else if (arg == "--scenes" && hasValue)
      scenes = argv[++i];
    else if (arg == "--rgb565")
      rgb565 = true;
    else if (arg == "--check")
      mode = "checks";
    else if (arg == "--png" && hasValue)
      png = argv[++i];
    else if (arg == "--startup" && hasValue) {
      startupProgram.assign(argv + i + 1, argv + argc);
      break;
    } else if (arg == "--close" && hasValue) {
      mode = "close";
      closeProgram.assign(argv + i + 1, argv + argc);
      break;
    }
    // Anything else (the filters ./dev bench hands every benchmark) is not for this program.
  }
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  if (mode == "engine") return runEngine(sprites, batched, frames, heap);
  if (mode == "shell") return runShell(1, argv);
  if (mode == "check") return runCheck(rgb565, png);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf(
        "window benchmark skipped: no X display (./dev bench starts a virtual one when Xvfb is installed)\n");
    return 0;
  }
  if (mode == "checks") {
    const bool direct = check("RGBA8, drawn into the window", false);
    const bool copied = check("RGB565, copied to the window", true);
    return direct && copied ? 0 : 1;
  }
  if (mode == "close") {
#ifdef MIRELO_BENCH_X11
    return measureClose(closeProgram, 5) ? 0 : 1;
#else
    std::printf("close: built without X11\n");
    return 1;
#endif
  }
  return drive(rounds, scenes, startupProgram);
}
