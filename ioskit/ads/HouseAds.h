#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ioskit/foundation/Error.h"

namespace ioskit {

class Bitmap;

// The advertisements this platform serves: with no ad network, the application's own house art from its
// bundle ("house-banner.png", 320x50 points; "house-interstitial.png", full screen). Also the checks a
// request passes before it is served. Main thread only.
class HouseAds {
 public:
  enum class Format { Banner, Interstitial };

  // The art as premultiplied RGBA, read once per bundle file; null (logged) when the bundle lacks it.
  static std::shared_ptr<const Bitmap> art(Format format);

  // Why a request for this ad unit cannot be served (an empty, overlong or unprintable identifier, or no
  // art), or nothing when it can.
  static std::optional<Error> refusal(Format format, const std::string& adUnitID);

  static constexpr const char* kBannerArt = "house-banner.png";
  static constexpr const char* kInterstitialArt = "house-interstitial.png";
  static constexpr size_t kMaxAdUnitLength = 256;
  static constexpr const char* kErrorDomain = "ioskit.ads";
  enum ErrorCode { kInvalidRequest = 1, kNoFill = 2 };
};

}  // namespace ioskit
