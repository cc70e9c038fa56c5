/*
 * Builds the leaderboard sheet. The controller's view covers the screen, and on every layout it
 * asks the controller to reload entries, then paints backdrop, panel, title, rows and footer into
 * one pixel bitmap that becomes its layer's contents. A touch ending anywhere calls finish, which
 * hands the controller to the delegate or dismisses it.
 */
#include "ioskit/games/GameCenterViewController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ioskit/Bitmap.h"
#include "ioskit/Screen.h"
#include "ioskit/View.h"
#include "ioskit/foundation/UserDefaults.h"
#include "ioskit/games/GameCenterControllerDelegate.h"
#include "ioskit/games/LocalPlayer.h"
#include "ioskit/text/Font.h"
#include "ioskit/text/TextDrawing.h"

namespace ioskit {
namespace {

// Fills a rect by stretching a 1x1 premultiplied bitmap over it. For example, Color{0.93, 0.78,
// 0.45, 1} gives red lround(237.15) = 237, and Color{0, 0, 0, 0.6} gives alpha 153.
void fill(Bitmap& target, Rect pixels, const Color& c) {
  Bitmap colour(1, 1);
  const auto premultiplied = [&](double v) { return static_cast<uint8_t>(std::lround(v * c.a * 255)); };
  colour.setPixel(0, 0,
                  {premultiplied(c.r), premultiplied(c.g), premultiplied(c.b),
                   static_cast<uint8_t>(std::lround(c.a * 255))});
  target.drawImage(colour, pixels);
}

// The sheet's view: drawn once per layout into its layer's contents, at the screen's pixel density.
class LeaderboardSheetView : public View {
 public:
  LeaderboardSheetView(GameCenterViewController& controller, Rect frame)
      : View(frame), controller_(controller) {}

  void layoutSubviews() override {
    // Reloaded first, so the rows match the leaderboard at the moment the sheet is drawn.
    controller_.reloadEntries();
    const double scale = Screen::main().scale();
    // The bitmap is sized in pixels: bounds of 800x600 points at scale 2 give 1600x1200.
    const Size points = bounds().size;
    auto sheet = std::make_shared<Bitmap>(static_cast<int>(std::lround(points.width * scale)),
                                          static_cast<int>(std::lround(points.height * scale)));
    // A zero-sized bitmap leaves the layer's previous contents in place.
    if (sheet->empty()) return;
    const double w = sheet->width(), h = sheet->height();
    fill(*sheet, Rect{{0, 0}, {w, h}}, Color{0, 0, 0, 0.6});
    // Example with w=1600, h=1200 and scale 2: panelW = min(1280, 880) = 880 and panelH = 1056.
    const double panelW = std::min(w * 0.8, 440 * scale), panelH = h * 0.88;
    const Rect panel{{(w - panelW) / 2, (h - panelH) / 2}, {panelW, panelH}};
    fill(*sheet, panel, Color{0.93, 0.78, 0.45, 1});
    // The border is never thinner than 2 pixels, even at scale 1.
    const double border = std::max(2.0, 2 * scale);
    fill(*sheet,
         Rect{{panel.origin.x + border, panel.origin.y + border},
              {panel.size.width - 2 * border, panel.size.height - 2 * border}},
         Color{0.16, 0.11, 0.07, 0.97});

    // Title, the listed rows and a footer share the panel's height.
    const double line = panelH / (GameCenterViewController::kListedEntries + 4.0);
    BitmapContext context(sheet->data(), sheet->width(), sheet->height());
    auto text = [&](const std::string& s, Rect r, double size, TextAlignment align, Color colour) {
      TextAttributes attributes;
      attributes.font = Font::systemFontOfSize(size);
      attributes.alignment = align;
      attributes.foreground = colour;
      // When no font is available, the text is silently left out.
      if (attributes.font) drawText(context, s, r, attributes);
    };
    // With panelH 1056 and ten listed entries, line = 1056 / 14 ≈ 75.4 pixels. There is a margin
    // of 0.6 line on each side.
    const double left = panel.origin.x + line * 0.6, width = panelW - line * 1.2;
    double y = panel.origin.y + line * 0.4;
    const Color gold{1, 0.82, 0.25, 1}, light{1, 0.95, 0.85, 1}, grey{0.7, 0.65, 0.6, 1};
    text("Leaderboard", Rect{{left, y}, {width, line * 1.2}}, line * 0.8, TextAlignment::Center, gold);
    y += line * 1.4;
    const auto& entries = controller_.shownEntries();
    // The message sits three lines below the title, where the rows would start.
    if (entries.empty()) {
      text("No scores yet", Rect{{left, y + line * 3}, {width, line}}, line * 0.6, TextAlignment::Center,
           light);
    }
    // The rank is right-aligned in its own narrow column, the name takes 60% of the width, and the
    // score is right-aligned in the remaining 40%.
    for (size_t i = 0; i < entries.size(); ++i, y += line) {
      const double size = line * 0.6;
      text(std::to_string(i + 1) + ".", Rect{{left, y}, {line * 1.2, line}}, size, TextAlignment::Right,
           gold);
      text(entries[i].player, Rect{{left + line * 1.5, y}, {width * 0.6, line}}, size, TextAlignment::Left,
           light);
      text(std::to_string(entries[i].value), Rect{{left + width * 0.6, y}, {width * 0.4, line}}, size,
           TextAlignment::Right, light);
    }
    // The footer is anchored to the panel's bottom, not placed after the last row.
    text("Click anywhere to close", Rect{{left, panel.origin.y + panelH - line * 1.1}, {width, line}},
         line * 0.45, TextAlignment::Center, grey);
    layer()->setContents(std::move(sheet));
  }

  // Any ending touch counts, wherever it lands, because the view has the screen's bounds.
  void touchesEnded(const TouchSet&, const TouchEvent&) override { controller_.finish(); }

 private:
  GameCenterViewController& controller_;
};

}  // namespace

GameCenterViewController::GameCenterViewController() {
  // The frame is the screen's bounds, so the sheet and its dimming cover the whole screen.
  setView(std::make_unique<LeaderboardSheetView>(*this, Screen::main().bounds()));
}

void GameCenterViewController::reloadEntries() {
  // An explicitly set identifier wins; only an empty one falls back to the default named in the
  // user defaults.
  shownLeaderboard_ = leaderboardIdentifier_;
  if (shownLeaderboard_.empty()) {
    shownLeaderboard_ =
        UserDefaults::standardUserDefaults().stringForKey(LocalPlayer::kDefaultLeaderboardKey);
  }
  // With no leaderboard at all, the list is empty and the sheet shows "No scores yet".
  entries_ = shownLeaderboard_.empty()
                 ? std::vector<LeaderboardStore::Entry>{}
                 : LeaderboardStore::standard().bestScores(shownLeaderboard_, kListedEntries);
}

void GameCenterViewController::finish() {
  // A delegate is expected to dismiss the sheet itself; the controller dismisses itself only when
  // there is none.
  if (delegate_) {
    delegate_->gameCenterViewControllerDidFinish(this);
  } else {
    dismissViewControllerAnimated(true);
  }
}

}  // namespace ioskit
