#include "game/AppDelegate.h"

#include <iterator>

#include "ioskit/Application.h"
#include "ioskit/Environment.h"
#include "ioskit/audio/AudioDevice.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "mirelo/platform/ImagePrefetch.h"
#include "mirelo/platform/ios/AppController.h"

namespace {
// The one application object of the process, made before main runs; the platform's launch finds it.
pelvarin::AppDelegate gAppDelegate;
}  // namespace

int main(int argc, char** argv) {
  // What the libraries read from the environment as they start is settled before any thread runs.
  ioskit::Environment::setLibraryDefaults();
  // The home screen plays music at once: the output device and the two contexts the game plays through
  // (its effects' and its music player's) are made while the window and the GL come up, instead of after
  // them on the launch's path.
  ioskit::AudioDevice::prepareInBackground(2);
  // The launch's large pictures decode while the window and the GL come up; the launch takes them.
  mirelo::ImagePrefetch::start(
      {std::begin(pelvarin::AppDelegate::kLaunchImages), std::end(pelvarin::AppDelegate::kLaunchImages)});
  mirelo::AppController::registerClass();
  const int status = ioskit::Application::main(argc, argv, mirelo::AppController::kClassName);
  mirelo::ImagePrefetch::finish();
  // Sound ends with the game: its sources and contexts go, and the output device is closed.
  mirelo::SimpleAudioEngine::end();
  return status;
}
