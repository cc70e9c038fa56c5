#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ioskit/foundation/Error.h"

namespace ioskit {

class Bitmap;

// What answers a request for an advertisement. There is no advertising network here, so by default a
// request fails as it does for an advertising library without one: the banner shows nothing and no
// full-screen advertisement becomes ready (the log says so once per process). With IOSKIT_ADS=house
// (read at every request) the application's own house art from its bundle is served instead
// ("house-banner.png", 320x50 points; "house-interstitial.png", full screen), so that the advertising
// paths can be seen working. Also the checks a request passes before it is served. Main thread only.
class HouseAds {
 public:
  enum class Format { Banner, Interstitial };

  // The art as premultiplied RGBA, read once per bundle file; null (logged) when the bundle lacks it.
  static std::shared_ptr<const Bitmap> art(Format format);

  // Why a request for this ad unit cannot be served (an empty, overlong or unprintable identifier, no
  // network, or no art), or nothing when it can.
  static std::optional<Error> refusal(Format format, const std::string& adUnitID);
  // Whether IOSKIT_ADS asks for the house art.
  static bool servesHouseArt();

  // Tests: the next request without a network says so in the log again.
  static void forgetNetworkNotice();

  static constexpr const char* kBannerArt = "house-banner.png";
  static constexpr const char* kInterstitialArt = "house-interstitial.png";
  static constexpr size_t kMaxAdUnitLength = 256;
  static constexpr const char* kErrorDomain = "ioskit.ads";
  enum ErrorCode { kInvalidRequest = 1, kNoFill = 2, kNetworkError = 3 };
};

}  // namespace ioskit
