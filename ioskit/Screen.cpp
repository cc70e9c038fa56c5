/*
 * Reads the main screen's size in points and its scale from the environment, falling back to
 * 568x320 and 2 with a log line. The pixel size is derived by rounding points times scale.
 */
#include "ioskit/Screen.h"

#include <cmath>

#include "ioskit/Environment.h"
#include "ioskit/Log.h"

namespace ioskit {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

Screen::Screen() {
  reload();
}

void Screen::reload() {
  std::string sizeText = Environment::get("IOSKIT_SCREEN", "568x320");
  auto size = Environment::parseSize(sizeText);
  if (!size) {
    log("IOSKIT_SCREEN '%s' is not WIDTHxHEIGHT in points; using 568x320", sizeText.c_str());
    size = Size{568, 320};
  }
  size_ = *size;
  std::string scaleText = Environment::get("IOSKIT_SCALE", "2");
  // A value outside 1 to 4 takes the same fallback as text that does not parse.
  auto scale = Environment::parseNumber(scaleText, 1, 4);
  if (!scale) {
    log("IOSKIT_SCALE '%s' is not a number from 1 to 4; using 2", scaleText.c_str());
    scale = 2;
  }
  scale_ = *scale;
}

int Screen::pixelWidth() const {
  // With the defaults: 568 x 2 = 1136 pixels wide and 320 x 2 = 640 high.
  return static_cast<int>(std::lround(size_.width * scale_));
}
int Screen::pixelHeight() const {
  return static_cast<int>(std::lround(size_.height * scale_));
}

}  // namespace ioskit
