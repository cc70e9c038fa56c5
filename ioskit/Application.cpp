#include "ioskit/Application.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ioskit/Bitmap.h"
#include "ioskit/Clock.h"
#include "ioskit/Device.h"
#include "ioskit/Environment.h"
#include "ioskit/Log.h"
#include "ioskit/RunLoop.h"
#include "ioskit/Screen.h"
#include "ioskit/ViewController.h"
#include "ioskit/Window.h"
#include "ioskit/audio/AudioDevice.h"
#include "ioskit/backend/Backend.h"
#include "ioskit/backend/Overlay.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "ioskit/foundation/URL.h"

namespace ioskit {
namespace {
Application* gApplication = nullptr;

// Every frame allocates and frees the same few megabytes (the GL driver bins each frame's draws into
// blocks it takes afresh and frees once the frame is drawn). Left to its defaults the C library hands the
// top of its heap back to the system whenever that much lies free there and takes it back on the next
// frame, up to dozens of times a frame: system calls and page faults that cost milliseconds. A trim
// threshold far above a frame's churn keeps that memory; the peak does not grow, only the dips between
// frames go. This also fixes the threshold above which blocks are mapped on their own at its default
// (128 KiB), so large blocks (decoded images, font pages) still go back to the system when freed.
void keepFrameMemory() {
  constexpr int kTrimThreshold = 32 << 20;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}
}  // namespace

Application* Application::shared() {
  return gApplication;
}

int Application::main(int argc, char** argv, const char* delegateClassName) {
  const bool launched = launch(delegateClassName ? delegateClassName : "");
  if (launched) gApplication->run();
  shutdown();
  // Never leave the preparation running into the libraries' own teardown at exit.
  AudioDevice::waitForPreparation();
  return launched ? 0 : 1;
}

bool Application::launch(const std::string& delegateClassName) {
  if (gApplication) {
    log("Application: launched already");
    return false;
  }
  keepFrameMemory();
  Backend* backend = Backend::get();
  if (!backend) return false;
  Clock::setVirtual(backend->kind() == Backend::Kind::Headless);
  auto delegate = ApplicationDelegate::create(delegateClassName);
  if (!delegate) return false;

  gApplication = new Application();
  gApplication->delegate_ = std::move(delegate);
  const Screen& screen = Screen::main();
  gApplication->statusBarOrientation_ = screen.bounds().size.width >= screen.bounds().size.height
                                            ? InterfaceOrientation::LandscapeRight
                                            : InterfaceOrientation::Portrait;
  gApplication->delegate_->didFinishLaunching(*gApplication);
  // The delegate may have shut the application down from inside its launch.
  if (!gApplication) return false;
  gApplication->state_ = State::Active;
  gApplication->delegate_->didBecomeActive(*gApplication);
  if (gApplication) gApplication->post(kDidBecomeActiveNotification);
  // Views are laid out once launching is over, as the platform's first pass does; the GL view allocates
  // its surface and draws its first frame here.
  if (gApplication) gApplication->layoutIfNeeded();
  return gApplication != nullptr;
}

void Application::shutdown() {
  Application* app = gApplication;
  if (!app) return;
  // Work already handed to the main loop is done before the application ends: a score reported in the
  // last frame is written, not dropped with the queue. What that work posts in turn runs too, a few rounds
  // at most.
  for (int round = 0; round < kPostedRoundsAtTermination; ++round) {
    if (RunLoop::main().runPosted() == 0) break;
  }
  app->cancelAllTouches();
  app->delegate_->willTerminate(*app);
  app->post(kWillTerminateNotification);
  // The delegate owns the window and views; they are gone before the application is.
  app->delegate_.reset();
  RunLoop::main().reset();
  gApplication = nullptr;
  delete app;
}

void Application::run() {
  Backend* backend = Backend::get();
  long limit = backend ? backend->frameLimit() : 1;
  for (long n = 0; !quit_ && (limit == 0 || n < limit); ++n) {
    refreshOnce();
    if (backend && !quit_) backend->waitForNextRefresh();
  }
  // A look at the last frame without a screen (or a screenshot tool): IOSKIT_CAPTURE=path.png.
  std::string capturePath = Environment::get("IOSKIT_CAPTURE", "");
  if (backend && !capturePath.empty()) {
    Bitmap frame;
    if (backend->capture(frame)) Overlay::compositeKeyWindow(frame);
    if (frame.empty() || !frame.writePNG(capturePath)) log("Application: no frame to capture");
  }
}

void Application::refreshOnce() {
  RunLoop& loop = RunLoop::main();
  if (Application* app = gApplication) {
    if (Backend* backend = Backend::get()) backend->pollEvents(*app);
    // Asked to quit: no other frame is drawn; what is posted runs at termination.
    if (app->quit_) return;
  }
  loop.runPosted();
  if (Application* app = gApplication) app->layoutIfNeeded();
  if (Clock::isVirtual()) Clock::advanceRefresh();
  loop.fireDisplayLinks(Clock::now());
}

void Application::layoutIfNeeded() {
  if (keyWindow_) keyWindow_->layoutIfNeeded();
}

bool Application::rotateTo(InterfaceOrientation orientation) {
  if (orientation == InterfaceOrientation::Unknown) return false;
  ViewController* controller = keyWindow_ ? keyWindow_->rootViewController() : nullptr;
  if (!controller) return false;
  bool allowed;
  if (Device::compareVersions(Device::current().systemVersion(), "6.0") < 0) {
    allowed = controller->shouldAutorotateToInterfaceOrientation(orientation);
  } else {
    allowed = controller->shouldAutorotate() && (controller->supportedInterfaceOrientations() &
                                                 declaredOrientations_ & orientationMask(orientation));
  }
  if (!allowed) return false;
  InterfaceOrientation from = statusBarOrientation_;
  if (from == orientation) return true;
  statusBarOrientation_ = orientation;
  if (isLandscape(from) != isLandscape(orientation)) {
    Screen& screen = Screen::main();
    Size size = screen.bounds().size;
    screen.setSize(Size{size.height, size.width});
    keyWindow_->setFrame(screen.bounds());
    if (View* view = controller->view()) view->setFrame(keyWindow_->bounds());
  }
  controller->didRotateFromInterfaceOrientation(from);
  return true;
}

bool Application::isOpenableURL(const std::string& url) {
  return URL::withString(url).has_value();
}

bool Application::openURL(const std::string& url) {
  if (!isOpenableURL(url)) {
    // The text is shown escaped: it may hold control characters meant for the terminal.
    std::string shown;
    for (char c : url.substr(0, 256)) {
      const auto u = static_cast<unsigned char>(c);
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      shown += u < 0x20 || u == 0x7f ? std::string(escaped) : std::string(1, c);
    }
    log("Application: not an openable URL: '%s'", shown.c_str());
    return false;
  }
  openedURLs_.push_back(url);
  if (Environment::get("IOSKIT_OPEN_URLS", "0") != "1") {
    log("Application: %s is not handed to the desktop (IOSKIT_OPEN_URLS=1 opens URLs with xdg-open)",
        url.c_str());
    return true;
  }
  std::string program = "xdg-open";
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  // The desktop's programs get the user's environment, not what this process set for its own libraries.
  std::vector<std::string> environment = Environment::forChildren();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    log("Application: cannot start xdg-open for %s", url.c_str());
    return false;
  }
  // xdg-open returns once it has handed the URL over; waiting keeps no zombie behind.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Application::enterBackground() {
  if (state_ == State::Background) return false;
  cancelAllTouches();
  if (state_ == State::Active) {
    state_ = State::Inactive;
    delegate_->willResignActive(*this);
    post(kWillResignActiveNotification);
  }
  state_ = State::Background;
  delegate_->didEnterBackground(*this);
  post(kDidEnterBackgroundNotification);
  return true;
}

bool Application::enterForeground() {
  if (state_ != State::Background) return false;
  state_ = State::Inactive;
  delegate_->willEnterForeground(*this);
  post(kWillEnterForegroundNotification);
  state_ = State::Active;
  delegate_->didBecomeActive(*this);
  post(kDidBecomeActiveNotification);
  return true;
}

void Application::post(const char* name) {
  NotificationCenter::defaultCenter().post(name, this);
}

void Application::receiveMemoryWarning() {
  delegate_->didReceiveMemoryWarning(*this);
  if (keyWindow_ && keyWindow_->rootViewController())
    keyWindow_->rootViewController()->didReceiveMemoryWarning();
}

void Application::dispatchTouches(TouchPhase phase, const std::vector<TouchSample>& samples) {
  if (phase == TouchPhase::Stationary) return;
  double now = Clock::now();
  std::vector<Touch*> batch;
  std::vector<long> finished;
  for (const TouchSample& sample : samples) {
    auto it = touches_.find(sample.finger);
    if (phase == TouchPhase::Began) {
      // Nothing new begins in the background; a finger already down is known.
      if (it != touches_.end() || state_ == State::Background) continue;
      LiveTouch live;
      live.touch = std::make_unique<Touch>();
      Touch* touch = live.touch.get();
      touch->location_ = touch->previousLocation_ = sample.location;
      touch->phase_ = TouchPhase::Began;
      touch->timestamp_ = now;
      touch->view_ = keyWindow_ ? keyWindow_->hitTest(sample.location) : nullptr;
      if (!touch->view_) {
        live.ignored = true;
      } else if (!touch->view_->isMultipleTouchEnabled()) {
        // A single-touch view keeps its first touch; others that begin meanwhile are not its business.
        for (auto& [finger, other] : touches_) {
          if (!other.ignored && other.touch->view_ == touch->view_) live.ignored = true;
        }
      }
      if (!live.ignored) batch.push_back(touch);
      touches_.emplace(sample.finger, std::move(live));
      continue;
    }
    if (it == touches_.end()) continue;
    Touch* touch = it->second.touch.get();
    touch->previousLocation_ = touch->location_;
    touch->location_ = sample.location;
    touch->phase_ = phase;
    touch->timestamp_ = now;
    if (!it->second.ignored) batch.push_back(touch);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) finished.push_back(sample.finger);
  }
  // The touches of a finished finger leave the live set before delivery (a handler that starts a new
  // batch sees them gone) but are deleted only after it.
  std::vector<std::unique_ptr<Touch>> dying;
  for (long finger : finished) {
    auto it = touches_.find(finger);
    dying.push_back(std::move(it->second.touch));
    touches_.erase(it);
  }
  std::vector<Touch*> outer = inFlight_;
  inFlight_ = batch;
  deliver(phase, batch);
  inFlight_ = outer;
}

void Application::cancelAllTouches() {
  std::vector<TouchSample> samples;
  for (auto& [finger, live] : touches_) samples.push_back(TouchSample{finger, live.touch->location_});
  if (!samples.empty()) dispatchTouches(TouchPhase::Cancelled, samples);
}

void Application::deliver(TouchPhase phase, const std::vector<Touch*>& touches) {
  if (touches.empty()) return;
  TouchEvent event;
  event.timestamp = Clock::now();
  for (auto& [finger, live] : touches_) {
    if (!live.ignored) event.allTouches.push_back(live.touch.get());
  }
  for (Touch* t : touches) {
    if (std::find(event.allTouches.begin(), event.allTouches.end(), t) == event.allTouches.end()) {
      event.allTouches.push_back(t);
    }
  }
  // One call per view, with that view's touches in the order given.
  std::vector<View*> views;
  for (Touch* t : touches) {
    if (t->view_ && std::find(views.begin(), views.end(), t->view_) == views.end()) views.push_back(t->view_);
  }
  for (View* view : views) {
    TouchSet set;
    for (Touch* t : touches) {
      if (t->view_ == view) set.push_back(t);
    }
    // A handler may delete a view that is still to be served: check it is still the touches' view.
    if (set.empty() || set.front()->view_ != view) continue;
    switch (phase) {
      case TouchPhase::Began:
        view->touchesBegan(set, event);
        break;
      case TouchPhase::Moved:
        view->touchesMoved(set, event);
        break;
      case TouchPhase::Ended:
        view->touchesEnded(set, event);
        break;
      case TouchPhase::Cancelled:
        view->touchesCancelled(set, event);
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
}

void Application::viewWillDisappear(View* view) {
  for (Touch* touch : inFlight_) {
    if (touch->view_ == view) touch->view_ = nullptr;
  }
  for (auto& [finger, live] : touches_) {
    if (live.touch->view_ == view) {
      live.touch->view_ = nullptr;
      live.ignored = true;
    }
  }
}

void Application::windowWillDisappear(Window* window) {
  if (keyWindow_ == window) keyWindow_ = nullptr;
}

}  // namespace ioskit
