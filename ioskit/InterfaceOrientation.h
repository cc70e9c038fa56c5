#pragma once

namespace ioskit {

// Orientation of the interface (and of the status bar). The values and the mask bits (1 << value) are those
// the engine's view controller answers with.
enum class InterfaceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

constexpr unsigned orientationMask(InterfaceOrientation o) {
  return 1u << static_cast<int>(o);
}
constexpr unsigned kOrientationMaskPortrait = 1u << 1;
constexpr unsigned kOrientationMaskPortraitUpsideDown = 1u << 2;
constexpr unsigned kOrientationMaskLandscapeRight = 1u << 3;
constexpr unsigned kOrientationMaskLandscapeLeft = 1u << 4;
constexpr unsigned kOrientationMaskLandscape = kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight;
constexpr unsigned kOrientationMaskAllButUpsideDown = kOrientationMaskPortrait | kOrientationMaskLandscape;
constexpr unsigned kOrientationMaskAll =
    kOrientationMaskAllButUpsideDown | kOrientationMaskPortraitUpsideDown;

constexpr bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

}  // namespace ioskit
