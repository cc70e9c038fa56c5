#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ioskit/Geometry.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/scene/Node.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace mirelo {
class Scene;
}

namespace support {

// Runs the game on the headless backend for end-to-end tests: the application shell is launched the way
// the game's delegate launches it (design resolution = the screen in pixels, stretched; 60 frames a
// second; the two sprite sheets loaded), with the scene a factory makes as its first screen. Time moves
// only when the test steps frames on the virtual clock, taps go in at design coordinates (pixels, origin
// bottom left, as the game's layout uses them), and the running scene is read back.
//
//   support::GameDriver game;
//   ASSERT_TRUE(game.start({1136, 640}, [] { return pelvarin::GameLayer::createScene(); }));
//   game.stepSeconds(1.5);
//   game.tap({568, 200});
//   auto* layer = game.find<pelvarin::GameLayer>();
class GameDriver {
 public:
  struct Screen {
    int width = 1136;  // pixels
    int height = 640;
    double scale = 2;  // pixels per point
  };
  using SceneFactory = std::function<mirelo::Scene*()>;

  GameDriver() = default;
  ~GameDriver();
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  // False when the shell does not launch or the factory gives no scene.
  bool start(const Screen& screen, SceneFactory firstScene);
  // Tears the shell down; the destructor does it too.
  void stop();

  // Replaces the running scene, as the game's screens do, and draws the frame in which the new one lands.
  // False when the factory gives no scene.
  bool show(const SceneFactory& scene);

  // Display refreshes of 1/60 s, each a full pass of the main loop. Only the last one is drawn: it is the
  // frame that stays presented, and the others' pictures could not be read anyway.
  void step(int frames = 1);
  // As many refreshes as make up the time, rounded to the nearest one.
  void stepSeconds(double seconds);
  // One frame that moves the game's time on by `seconds` at once: actions jump, each timer fires at
  // most once, and the per-frame reach test looks only once.
  void leap(double seconds);
  // A finger down and up at once, at a point in design coordinates.
  void tap(const mirelo::Vec2& design);
  void touchDown(const mirelo::Vec2& design);
  void touchUp(const mirelo::Vec2& design);

  mirelo::Size visibleSize() const;
  mirelo::Scene* runningScene() const;
  // The first node of the running scene's tree, depth first, that is a T; null when there is none.
  template <class T>
  T* find() const {
    return dynamic_cast<T*>(findNode([](mirelo::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
  }
  // Writes the last presented frame as a PNG.
  bool saveFrame(const std::string& pngPath) const;

 private:
  mirelo::Node* findNode(const std::function<bool(mirelo::Node*)>& match) const;
  ioskit::Point windowPoint(const mirelo::Vec2& design) const;

  // A sheet over the game (the full-screen advertisement of one level end in four) is clicked away at once,
  // as a player would, so that the game's own taps reach the game.
  void dismissCoveringSheet();
  void stepOne();

  bool running_ = false;
  // The user's data folder (the leaderboard's file) is a private one while the driver runs.
  std::unique_ptr<TempFolder> userData_;
  std::unique_ptr<ScopedEnv> dataHome_;
  Screen screen_;
  class App;
  App* app_ = nullptr;
};

}  // namespace support
