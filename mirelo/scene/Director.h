#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

enum class MatrixStackType {
  MODELVIEW = 0,
  PROJECTION = 1,
  TEXTURE = 2,
};

// Runs the engine: owns the per-process services (scheduler, action manager, event dispatcher, console,
// texture cache, renderer), holds the GL view, the running scene and the scene stack, keeps the matrix
// stacks and the projection, measures the time between frames and draws each frame.
class Director : public Ref {
 public:
  static const char* EVENT_PROJECTION_CHANGED;
  static const char* EVENT_AFTER_DRAW;
  static const char* EVENT_AFTER_VISIT;
  static const char* EVENT_AFTER_UPDATE;

  enum class Projection {
    _2D = 0,
    _3D = 1,
    CUSTOM = 2,
    DEFAULT = _3D,
  };

  // The director; the first call creates it (the pointer is stored before init runs).
  static Director* getInstance();
  // Deletes the director now (tests and the shell's teardown); the next getInstance makes a new one.
  static void destroyInstance();

  ~Director() override;
  virtual bool init();

  // --- services ---
  Scheduler* getScheduler() const { return scheduler_; }
  ActionManager* getActionManager() const { return actionManager_; }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
  Renderer* getRenderer() const { return renderer_; }
  TextureCache* getTextureCache() const { return textureCache_; }
  Console* getConsole() const { return console_; }

  // --- view and sizes ---
  GLView* getGLView() const { return openGLView_; }
  void setGLView(GLView* openGLView);
  const Size& getWinSize() const { return winSizeInPoints_; }
  Size getWinSizeInPixels() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  float getZEye() const;
  float getContentScaleFactor() const { return contentScaleFactor_; }
  // View point (origin top left, y down, design units) to GL world coordinates.
  Vec2 convertToGL(const Vec2& point) const;

  // --- loop ---
  virtual void setAnimationInterval(double interval) = 0;
  virtual void stopAnimation() = 0;
  virtual void startAnimation() = 0;
  virtual void mainLoop() = 0;
  double getAnimationInterval() const { return animationInterval_; }
  void drawScene();
  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  float getDeltaTime() const { return deltaTime_; }
  uint32_t getTotalFrames() const { return totalFrames_; }
  // Makes the next frame's delta 0 (a resume, a return to the foreground).
  void setNextDeltaTimeZero(bool value) { nextDeltaTimeZero_ = value; }

  // --- scenes ---
  Scene* getRunningScene() const { return runningScene_; }
  // The scene the next frame switches to, or null.
  Scene* getNextScene() const { return nextScene_; }
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  const std::vector<Scene*>& getSceneStack() const { return scenesStack_; }
  bool isSendCleanupToScene() const { return sendCleanupToScene_; }
  Node* getNotificationNode() const { return notificationNode_; }
  void setNotificationNode(Node* node);

  // --- projection and matrices ---
  Projection getProjection() const { return projection_; }
  void setProjection(Projection projection);
  void setGLDefaultValues();
  void pushMatrix(MatrixStackType type);
  // Pushes the stack with top as its new top: a push and a load in one step. Every node's visit pushes and
  // pops, so both are inline.
  void pushMatrix(MatrixStackType type, const Mat4& top) {
    MatrixStack* stack = matrixStack(type);
    if (stack && !stack->empty()) stack->push_back(top);
  }
  void popMatrix(MatrixStackType type) {
    MatrixStack* stack = matrixStack(type);
    // The bottom matrix stays: an unbalanced pop must not leave a stack that getMatrix reads past.
    if (stack && stack->size() > 1) stack->pop_back();
  }
  void loadIdentityMatrix(MatrixStackType type);
  void loadMatrix(MatrixStackType type, const Mat4& mat);
  void multiplyMatrix(MatrixStackType type, const Mat4& mat);
  const Mat4& getMatrix(MatrixStackType type) const;
  void resetMatrixStack();

  // --- statistics and teardown (not reached during play) ---
  void setDisplayStats(bool displayStats) { displayStats_ = displayStats; }
  bool isDisplayStats() const { return displayStats_; }
  void createStatsLabel();
  void end() { purgeDirector_ = true; }
  void reset();
  void restart() { restartDirector_ = true; }

 private:
  using MatrixStack = std::vector<Mat4>;
  // Deep enough for any scene's nesting, so that a push does not allocate in a frame.
  static constexpr size_t kMatrixStackReserve = 64;
  // The stack of a type as the stacks are stored; an unknown type selects nothing.
  MatrixStack* matrixStack(MatrixStackType type) {
    switch (type) {
      case MatrixStackType::MODELVIEW:
        return &modelViewMatrixStack_;
      case MatrixStackType::PROJECTION:
        return &projectionMatrixStack_;
      case MatrixStackType::TEXTURE:
        return &textureMatrixStack_;
    }
    return nullptr;
  }

 protected:
  Director();

  void setDefaultValues();
  void initTextureCache();
  void destroyTextureCache();
  void initMatrixStack();
  void calculateDeltaTime();
  void switchToNextScene();
  void showStats();
  void releaseStatsLabels();
  void calculateFrameTime();
  void purgeDirector();
  void restartDirector();

  bool purgeDirector_ = false;
  bool restartDirector_ = false;

  // Every visited node pushes and pops the model-view stack: a vector keeps its storage between frames,
  // where a double-ended queue frees and allocates a block each time the depth crosses one of its blocks.
  // A reference to the top lasts only until the next push.
  MatrixStack modelViewMatrixStack_;
  MatrixStack projectionMatrixStack_;
  MatrixStack textureMatrixStack_;

  Scheduler* scheduler_ = nullptr;
  ActionManager* actionManager_ = nullptr;
  EventDispatcher* eventDispatcher_ = nullptr;
  EventCustom* eventProjectionChanged_ = nullptr;
  EventCustom* eventAfterDraw_ = nullptr;
  EventCustom* eventAfterVisit_ = nullptr;
  EventCustom* eventAfterUpdate_ = nullptr;

  float deltaTime_ = 0.0f;
  GLView* openGLView_ = nullptr;
  TextureCache* textureCache_ = nullptr;
  double animationInterval_ = 1.0 / 60.0;
  double oldAnimationInterval_ = 1.0 / 60.0;

  bool displayStats_ = false;
  float accumDt_ = 0.0f;
  float frameRate_ = 0.0f;
  LabelAtlas* FPSLabel_ = nullptr;
  LabelAtlas* drawnBatchesLabel_ = nullptr;
  LabelAtlas* drawnVerticesLabel_ = nullptr;
  // Smoothed frame time behind the frame rate shown, and the counters the labels show now.
  float smoothedDeltaTime_ = 0.016f;
  unsigned long shownBatches_ = 0;
  unsigned long shownVertices_ = 0;
  bool paused_ = false;
  uint32_t totalFrames_ = 0;
  float secondsPerFrame_ = 1.0f;

  Scene* runningScene_ = nullptr;
  Scene* nextScene_ = nullptr;
  bool sendCleanupToScene_ = false;
  std::vector<Scene*> scenesStack_;  // each retained

  // Clock time of the previous frame, in seconds.
  double lastUpdate_ = 0.0;
  bool lastUpdateValid_ = false;
  bool nextDeltaTimeZero_ = false;

  Projection projection_ = Projection::DEFAULT;
  Size winSizeInPoints_;
  float contentScaleFactor_ = 1.0f;
  Node* notificationNode_ = nullptr;
  Renderer* renderer_ = nullptr;
  Console* console_ = nullptr;

  friend class GLView;
};

// The one concrete director, driven by the display link once per animation interval.
class DisplayLinkDirector : public Director {
 public:
  DisplayLinkDirector() = default;

  void mainLoop() override;
  void setAnimationInterval(double interval) override;
  void startAnimation() override;
  void stopAnimation() override;
  bool isInvalid() const { return invalid_; }

 protected:
  bool invalid_ = false;
};

}  // namespace mirelo
