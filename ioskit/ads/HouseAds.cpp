/*
 * Decides whether an ad request is served and loads the house art for it. refusal checks the
 * identifier, then the IOSKIT_ADS setting, then whether the art loads, so a malformed identifier
 * is reported as an invalid request even without a network. The network notice is a process-wide
 * flag that forgetNetworkNotice resets.
 */
#include "ioskit/ads/HouseAds.h"

#include <map>

#include "ioskit/Bitmap.h"
#include "ioskit/Environment.h"
#include "ioskit/Log.h"
#include "ioskit/foundation/Bundle.h"

namespace ioskit {
namespace {

bool gNetworkNoticeGiven = false;

}  // namespace

std::shared_ptr<const Bitmap> HouseAds::art(Format format) {
  // Keyed by the resolved bundle path; a file that fails to read is not stored, so it is read
  // again at the next call.
  static std::map<std::string, std::shared_ptr<const Bitmap>> loaded;
  const char* name = format == Format::Banner ? kBannerArt : kInterstitialArt;
  const std::string path = Bundle::mainBundle().pathForResource(name, "");
  if (path.empty()) {
    log("ads: the bundle has no %s", name);
    return nullptr;
  }
  auto it = loaded.find(path);
  if (it != loaded.end()) return it->second;
  Bitmap image;
  if (!Bitmap::readPNG(path, image)) return nullptr;
  image.premultiply();
  auto shared = std::make_shared<const Bitmap>(std::move(image));
  loaded.emplace(path, shared);
  return shared;
}

std::optional<Error> HouseAds::refusal(Format format, const std::string& adUnitID) {
  bool printable = !adUnitID.empty() && adUnitID.size() <= kMaxAdUnitLength;
  for (char c : adUnitID) {
    const auto u = static_cast<unsigned char>(c);
    // Spaces, control bytes and anything outside ASCII count as unprintable: "unit 1" is refused
    // for its space.
    if (u <= 0x20 || u >= 0x7f) printable = false;
  }
  if (!printable)
    return Error{kErrorDomain, kInvalidRequest,
                 "Invalid request: the ad unit identifier is missing or malformed."};
  if (!servesHouseArt()) {
    if (!gNetworkNoticeGiven) {
      log("ads: there is no advertising network; no banner or full-screen advertisement is shown "
          "(IOSKIT_ADS=house shows the game's own)");
      gNetworkNoticeGiven = true;
    }
    return Error{kErrorDomain, kNetworkError, "Network error: the advertising network cannot be reached."};
  }
  if (!art(format)) return Error{kErrorDomain, kNoFill, "No ad to show."};
  return std::nullopt;
}

bool HouseAds::servesHouseArt() {
  return Environment::get("IOSKIT_ADS", "") == "house";
}

void HouseAds::forgetNetworkNotice() {
  gNetworkNoticeGiven = false;
}

}  // namespace ioskit
