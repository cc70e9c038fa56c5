#include "game/AppDelegate.h"

#include <iterator>

#include "ioskit/Application.h"
#include "mirelo/platform/ImagePrefetch.h"
#include "mirelo/platform/ios/AppController.h"

namespace {
// The one application object of the process, made before main runs; the platform's launch finds it.
pelvarin::AppDelegate gAppDelegate;
}  // namespace

int main(int argc, char** argv) {
  // The launch's large pictures decode while the window and the GL come up; the launch takes them.
  mirelo::ImagePrefetch::start(
      {std::begin(pelvarin::AppDelegate::kLaunchImages), std::end(pelvarin::AppDelegate::kLaunchImages)});
  mirelo::AppController::registerClass();
  const int status = ioskit::Application::main(argc, argv, mirelo::AppController::kClassName);
  mirelo::ImagePrefetch::finish();
  return status;
}
