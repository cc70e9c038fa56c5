#include "game/AppDelegate.h"
#include "ioskit/Application.h"
#include "mirelo/platform/ios/AppController.h"

namespace {
// The one application object of the process, made before main runs; the platform's launch finds it.
pelvarin::AppDelegate gAppDelegate;
}  // namespace

int main(int argc, char** argv) {
  mirelo::AppController::registerClass();
  return ioskit::Application::main(argc, argv, mirelo::AppController::kClassName);
}
