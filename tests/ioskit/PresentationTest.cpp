/*
 * Checks URL validation and percent-encoding, Bitmap's scaled premultiplied drawing, and
 * view-controller presentation. A presented view covers the key window at once, while appear,
 * dismiss and release callbacks wait for settle. The last test checks that the overlay composites
 * visible views at the screen scale.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ioskit/Bitmap.h"
#include "ioskit/Headless.h"
#include "ioskit/backend/Overlay.h"
#include "ioskit/foundation/URL.h"
#include "tests/support/ServiceFixture.h"

namespace ioskit {
namespace {

TEST(URLTest, OnlyAbsoluteURLsWithoutSpacesOrControlsAreURLs) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"https://store.pelvarin.example/", true},
      {"mailto:", true},  // a mail to nobody yet
      {"MAILTO:", true},
      {"sms:?body=hi", true},
      {"https:", false},
      {"", false},
      {":x", false},
      {"-a:b", false},  // could pass for an option
      {"1a:b", false},
      {"a b:c", false},
      {"https://a\tb", false},
      {"https://a\x1b[2Jb", false},
      {"https://x/" + std::string(URL::kMaxLength, 'a'), false},
  };
  // has_value tells whether withString accepted the text.
  for (const Case& c : cases) EXPECT_EQ(URL::withString(c.text).has_value(), c.ok) << c.text;
  // The scheme is lowercased.
  EXPECT_EQ(URL::withString("HTTPS://x")->scheme(), "https");
  // Unreserved characters ~_.- stay as they are. Everything else, including each UTF-8 byte of é,
  // becomes %XX in uppercase hex.
  EXPECT_EQ(URL::percentEncode("a b&c=d/\xc3\xa9~_.-"), "a%20b%26c%3Dd%2F%C3%A9~_.-");
}

TEST(BitmapDrawImageTest, ScalesBlendsPremultipliedAndClips) {
  Bitmap target(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) target.setPixel(x, y, {0, 0, 200, 255});
  // One opaque red texel and one half-transparent white one (premultiplied), stretched over 4x2 pixels from
  // x = 2, half of it outside the target.
  Bitmap image(2, 1);
  image.setPixel(0, 0, {255, 0, 0, 255});
  image.setPixel(1, 0, {128, 128, 128, 128});
  // The 2x1 image spans x 2..6, so each texel covers two pixels across and the image's one row
  // covers both rows.
  target.drawImage(image, Rect{{2, 0}, {4, 2}});
  EXPECT_EQ(target.pixel(1, 0), (Bitmap::Pixel{0, 0, 200, 255})) << "left of the rectangle";
  // Pixel 2's centre, 2.5, falls at texel coordinate 0.25, before the red texel's centre at 0.5,
  // so it takes pure red.
  EXPECT_EQ(target.pixel(2, 1), (Bitmap::Pixel{255, 0, 0, 255})) << "the red texel's centre";
  // A quarter of the way from red to half white: (223, 32, 32, 223) over the blue ground.
  const Bitmap::Pixel mixed = target.pixel(3, 0);
  EXPECT_NEAR(mixed[0], 223, 1);
  // Source-over with premultiplied colour: the ground's blue 200 is scaled by one minus the source
  // alpha, then added to the source's own 32.
  EXPECT_NEAR(mixed[2], 32 + 200 * (1 - 223.25 / 255), 1);
  // Blending over an opaque ground keeps it opaque.
  EXPECT_EQ(mixed[3], 255);
}

class PresentationTest : public support::ServiceFixture {};

// Logs appearance, disappearance and its own destruction, so the tests can see when presentation
// releases it.
class RecordingController : public ViewController {
 public:
  explicit RecordingController(std::vector<std::string>& log) : log_(log) {
    setView(std::make_unique<View>(Rect{{0, 0}, {10, 10}}));
  }
  void viewDidAppear(bool) override { log_.push_back("appeared"); }
  void viewDidDisappear(bool) override { log_.push_back("disappeared"); }
  ~RecordingController() override { log_.push_back("released"); }

 private:
  std::vector<std::string>& log_;
};

// A sheet whose own touch handler dismisses it, as the platform's sheets do.
class SelfDismissingView : public View {
 public:
  using View::View;
  // Dismisses from inside touch handling, while the touch is still being delivered to this view.
  void touchesEnded(const TouchSet&, const TouchEvent&) override {
    viewController()->dismissViewControllerAnimated(true);
  }
};

TEST_F(PresentationTest, PresentedViewCoversTheWindowAndLeavesOnDismissal) {
  std::vector<std::string> log;
  auto sheet = std::make_shared<RecordingController>(log);
  View* covering = sheet->view();
  // The view joins the window at once; the completion waits for the main loop.
  ASSERT_TRUE(root()->presentViewController(sheet, true, [&] { log.push_back("completion"); }));
  EXPECT_EQ(covering->frame(), Application::shared()->keyWindow()->bounds()) << "full screen";
  EXPECT_EQ(Application::shared()->keyWindow()->hitTest({5, 5}), covering) << "above the root view";
  EXPECT_EQ(sheet->presentingViewController(), root());
  EXPECT_TRUE(log.empty()) << "callbacks come on the main loop";
  // A second presentation is refused while one is showing. The refused controller dies at the end
  // of this statement and logs "released".
  EXPECT_FALSE(root()->presentViewController(std::make_shared<RecordingController>(log), true))
      << "one presented controller at a time";
  log.clear();  // the refused controller's release
  settle(1);
  EXPECT_EQ(log, (std::vector<std::string>{"appeared", "completion"}));

  // The view leaves the window and the presenter forgets the sheet at once. Disappearance, release
  // and the completion follow on the next settle.
  sheet->dismissViewControllerAnimated(true, [&] { log.push_back("dismissed"); });  // goes to the presenter
  EXPECT_EQ(covering->superview(), nullptr);
  EXPECT_EQ(root()->presentedViewController(), nullptr);
  sheet.reset();
  settle(1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"appeared", "completion", "disappeared", "released", "dismissed"}));
}

TEST_F(PresentationTest, SheetDismissingItselfFromItsTouchIsReleasedAfterTheTouch) {
  auto sheet = std::make_shared<ViewController>();
  sheet->setView(std::make_unique<SelfDismissingView>(Rect{}));
  std::weak_ptr<ViewController> weak = sheet;
  ASSERT_TRUE(root()->presentViewController(std::move(sheet), false));
  settle(1);
  click({100, 100});
  // The dismissal takes effect during the click, but the controller is freed only after the touch
  // is over, once the loop runs.
  EXPECT_EQ(root()->presentedViewController(), nullptr);
  settle(1);
  EXPECT_TRUE(weak.expired());
}

TEST_F(PresentationTest, ScreenShowsViewContentsOverTheFrameAtTheScreenScale) {
  // A 2x2-point view at (10, 20) points with a red image: 4x4 pixels at (20, 40) on a 2x screen.
  auto red = std::make_shared<Bitmap>(1, 1);
  red->setPixel(0, 0, {255, 0, 0, 255});
  View badge(Rect{{10, 20}, {2, 2}});
  badge.layer()->setContents(red);
  root()->view()->addSubview(&badge);
  // The frame is given in screen pixels, so the overlay scales points by two.
  Bitmap frame(1136, 640);
  Overlay::compositeKeyWindow(frame);
  EXPECT_EQ(frame.pixel(20, 40), (Bitmap::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(frame.pixel(23, 43), (Bitmap::Pixel{255, 0, 0, 255}));
  // Column 24 lies just past the four red pixels 20..23, and column 19 just before them.
  EXPECT_EQ(frame.pixel(24, 40), (Bitmap::Pixel{0, 0, 0, 0}));
  EXPECT_EQ(frame.pixel(19, 40), (Bitmap::Pixel{0, 0, 0, 0}));
  badge.setHidden(true);
  Bitmap again(1136, 640);
  Overlay::compositeKeyWindow(again);
  EXPECT_EQ(again.pixel(20, 40), (Bitmap::Pixel{0, 0, 0, 0})) << "hidden views show nothing";
}

}  // namespace
}  // namespace ioskit
