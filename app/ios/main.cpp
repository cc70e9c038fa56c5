#include "ioskit/Application.h"
#include "mirelo/platform/ios/AppController.h"

int main(int argc, char** argv) {
  mirelo::AppController::registerClass();
  return ioskit::Application::main(argc, argv, mirelo::AppController::kClassName);
}
