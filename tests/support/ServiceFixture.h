#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ioskit/Application.h"
#include "ioskit/ApplicationDelegate.h"
#include "ioskit/ViewController.h"
#include "ioskit/Window.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace support {

using ioskit::Point;
using ioskit::ViewController;

// A launched headless application with the game's shape (a window whose root controller owns a full-screen
// view), the user's folders in a temporary folder, and the bundle the build assembled. The advertisements are
// the house art (IOSKIT_ADS=house), so that their paths can be followed.
class ServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ViewController* root() const;
  // Runs main-loop passes (posted callbacks, layout) without advancing anything else of interest.
  static void settle(int passes = 3);
  // A click (began and ended) at a point of the window.
  static void click(Point where);

  TempFolder home_;
  std::optional<ScopedEnv> data_, config_, cache_, share_, openUrls_, ads_;
};

}  // namespace support
