/*
 * Runs the engine's frame loop and owns its shared services: scheduler, action manager, event
 * dispatcher, renderer, texture cache, console and three matrix stacks. getInstance makes one
 * DisplayLinkDirector on first call, and init wires the services together, including render hooks
 * that the GL layer reads back through getInstance. Each mainLoop call either carries out a
 * requested purge or restart or, while animation is valid, draws one frame: time step, scheduler
 * update, pending scene switch, scene render, overlays, buffer swap. Scenes are retained on a
 * stack whose top is the scene to run; replaceScene swaps the top and switchToNextScene makes it
 * current on the next frame. The statistics labels and the viewport wait for setGLView.
 */
#include "mirelo/scene/Director.h"

#include <climits>
#include <cstdio>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/BackgroundTaskPool.h"
#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/FpsImage.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/foundation/ScriptEngineRegistry.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/foundation/Value.h"
#include "mirelo/platform/Application.h"
#include "mirelo/platform/Clock.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/UserSettings.h"
#include "mirelo/platform/ios/MRAccelerometerDispatcher.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderCommand.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/ActionManager.h"
#include "mirelo/scene/AnimationCache.h"
#include "mirelo/scene/Camera.h"
#include "mirelo/scene/Console.h"
#include "mirelo/scene/DrawPrimitives.h"
#include "mirelo/scene/PhysicsWorld.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SceneNodeGraph.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "mirelo/scene/TransitionScene.h"
#include "mirelo/text/FontFNT.h"
#include "mirelo/text/FontFreeType.h"
#include "mirelo/text/LabelAtlas.h"

namespace mirelo {

// Names under which the director's custom events are dispatched; listeners register for these
// strings.
const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";

namespace {

// The director that getInstance hands out; its destructor sets this back to null, so a later
// getInstance builds a new one.
Director* sharedDirector = nullptr;

// The texture-cache key of the statistics digits.
const char* const kStatsImageKey = "/mr_fps_images";

// Installed as the touch location converter in init and removed again in the destructor.
Vec2 viewToGL(const Vec2& point) {
  return Director::getInstance()->convertToGL(point);
}

}  // namespace

Director* Director::getInstance() {
  if (!sharedDirector) {
    auto* director = new DisplayLinkDirector();
    // Stored before init: what init creates may ask for the director again.
    sharedDirector = director;
    director->init();
  }
  return sharedDirector;
}

// Drops the reference made at creation; if it was the last one, the destructor runs and clears the
// shared pointer.
void Director::destroyInstance() {
  if (sharedDirector) sharedDirector->release();
}

Director::Director() = default;

bool Director::init() {
  setDefaultValues();

  runningScene_ = nullptr;
  nextScene_ = nullptr;
  notificationNode_ = nullptr;
  scenesStack_.reserve(15);
  accumDt_ = 0.0f;
  frameRate_ = 0.0f;
  totalFrames_ = 0;
  lastUpdateValid_ = false;
  secondsPerFrame_ = 1.0f;
  paused_ = false;
  purgeDirector_ = false;
  restartDirector_ = false;
  winSizeInPoints_ = Size();
  openGLView_ = nullptr;
  contentScaleFactor_ = 1.0f;

  // The console's construction creates the file utilities (it keeps their writable path).
  console_ = new Console();
  // From here log lines go to the console, which queues them only while forwarding is on.
  setLogSink(console_);

  scheduler_ = new Scheduler();
  actionManager_ = new ActionManager();
  // The action manager gets a per-frame update at priority INT_MIN; reset's unscheduleAll removes
  // it, and restartDirector schedules it again.
  scheduler_->scheduleUpdate(actionManager_, INT_MIN, false);

  eventDispatcher_ = new EventDispatcher();
  // The dispatcher reads the scene through the node graph and touches convert their points through us.
  eventDispatcher_->setNodeGraph(SceneNodeGraph::getInstance());
  Touch::setLocationConverter(&viewToGL);

  // Each event carries the director as user data so listeners can reach it; the events are owned
  // here and deleted in the destructor.
  eventAfterDraw_ = new EventCustom(EVENT_AFTER_DRAW);
  eventAfterDraw_->setUserData(this);
  eventAfterVisit_ = new EventCustom(EVENT_AFTER_VISIT);
  eventAfterVisit_->setUserData(this);
  eventAfterUpdate_ = new EventCustom(EVENT_AFTER_UPDATE);
  eventAfterUpdate_->setUserData(this);
  eventProjectionChanged_ = new EventCustom(EVENT_PROJECTION_CHANGED);
  eventProjectionChanged_->setUserData(this);

  // reset destroys this cache and restartDirector makes a new one.
  initTextureCache();
  initMatrixStack();

  renderer_ = new Renderer();

  // What the GL layer reads of the director.
  RenderHooks& hooks = renderHooks();
  // Each hook reads the live value on every call rather than capturing it, so a later change of
  // configuration, matrices or content scale is seen at once.
  hooks.supportsShareableVAO = [] { return Configuration::getInstance()->supportsShareableVAO(); };
  hooks.maxDirLightsInShader = [] { return Configuration::getInstance()->getMaxDirLightsInShader(); };
  hooks.maxPointLightsInShader = [] { return Configuration::getInstance()->getMaxPointLightsInShader(); };
  hooks.maxSpotLightsInShader = [] { return Configuration::getInstance()->getMaxSpotLightsInShader(); };
  hooks.projectionMatrix = [] { return Director::getInstance()->getMatrix(MatrixStackType::PROJECTION); };
  hooks.modelViewMatrix = [] { return Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW); };
  hooks.totalFrames = [] { return Director::getInstance()->getTotalFrames(); };
  hooks.animationInterval = [] { return Director::getInstance()->getAnimationInterval(); };
  hooks.resetMatrixStacks = [] { Director::getInstance()->resetMatrixStack(); };
  hooks.contentScaleFactor = [] { return Director::getInstance()->getContentScaleFactor(); };
  hooks.scheduler = []() -> Scheduler* { return Director::getInstance()->getScheduler(); };
  hooks.addDrawnBatchesAndVertices = [](int64_t batches, int64_t vertices) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return;
    renderer->addDrawnBatches(batches);
    renderer->addDrawnVertices(vertices);
  };
  hooks.renderer = []() -> Renderer* { return Director::getInstance()->getRenderer(); };
  // Gives the director's projection while there is no scene or the scene's default camera is the
  // visiting one; for any other camera it gives null.
  hooks.cullingProjection = []() -> const Mat4* {
    const Director* director = Director::getInstance();
    const Scene* scene = director->getRunningScene();
    if (scene && scene->getDefaultCamera() != Node::getVisitingCamera()) return nullptr;
    return &director->getMatrix(MatrixStackType::PROJECTION);
  };
  hooks.sceneLights = []() -> const std::vector<LightProtocol*>* {
    const Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? &scene->getLights() : nullptr;
  };
  // The depth is written only when a camera is visiting; false tells the caller there is none and
  // leaves depth untouched.
  hooks.visitingCameraDepth = [](const Mat4& transform, float* depth) {
    const Camera* camera = Node::getVisitingCamera();
    if (!camera) return false;
    *depth = camera->viewDepthOf(transform);
    return true;
  };

  // Acceleration events go to our dispatcher. The source reads the shared pointer rather than getInstance,
  // so a sample arriving after the director is gone is recorded and not dispatched instead of making a new
  // director.
  MRAccelerometerDispatcher::setEventDispatcherSource(
      []() -> EventDispatcher* { return sharedDirector ? sharedDirector->getEventDispatcher() : nullptr; });
  return true;
}

// Reads start-up settings from the configuration; an unrecognised projection or pixel-format
// string leaves the value already in place.
void Director::setDefaultValues() {
  Configuration* configuration = Configuration::getInstance();
  const int fps = configuration->getValue("mirelo.x.fps", Value(60)).asInt();
  // A rate of zero or below would give an infinite or negative interval.
  animationInterval_ = fps > 0 ? 1.0 / fps : 1.0 / 60;
  oldAnimationInterval_ = animationInterval_;
  displayStats_ = configuration->getValue("mirelo.x.display_fps", Value(false)).asBool();
  const std::string projection = configuration->getValue("mirelo.x.gl.projection", Value("3d")).asString();
  if (projection == "3d") {
    projection_ = Projection::_3D;
  } else if (projection == "2d") {
    projection_ = Projection::_2D;
  } else if (projection == "custom") {
    projection_ = Projection::CUSTOM;
  }

  const std::string pngFormat =
      configuration->getValue("mirelo.x.texture.pixel_format_for_png", Value("rgba8888")).asString();
  if (pngFormat == "rgba8888") {
    Texture2D::setDefaultPixelFormat(PixelFormat::RGBA8888);
  } else if (pngFormat == "rgba4444") {
    Texture2D::setDefaultPixelFormat(PixelFormat::RGBA4444);
  } else if (pngFormat == "rgba5551") {
    // The setting "rgba5551" selects the RGB5A1 format.
    Texture2D::setDefaultPixelFormat(PixelFormat::RGB5A1);
  }
  Image::setPVRImagesHavePremultipliedAlpha(
      configuration->getValue("mirelo.x.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

void Director::initTextureCache() {
  textureCache_ = new TextureCache();
}

void Director::destroyTextureCache() {
  // Doing nothing without a cache lets reset and then the destructor both call this.
  if (!textureCache_) return;
  // The loader thread must be joined before the cache it reads from goes away.
  textureCache_->stopLoader();
  textureCache_->release();
  textureCache_ = nullptr;
}

Director::~Director() {
  releaseStatsLabels();
  // Scenes first: their nodes release render commands and listeners that reach into the renderer and the
  // dispatcher, which must still exist.
  if (runningScene_) {
    runningScene_->release();
    runningScene_ = nullptr;
  }
  for (Scene* scene : scenesStack_) scene->release();
  scenesStack_.clear();
  // The pending scene holds no reference of its own; its reference is its stack slot, released
  // just above.
  nextScene_ = nullptr;
  if (notificationNode_) notificationNode_->release();
  notificationNode_ = nullptr;

  // Before the scheduler: a cache with deliveries still scheduled unschedules them as it goes.
  destroyTextureCache();

  // The action manager's update is removed before either object is released.
  scheduler_->unscheduleUpdate(actionManager_);
  scheduler_->release();
  actionManager_->release();

  // The events are not reference-counted; they were made with new in init.
  delete eventAfterUpdate_;
  delete eventAfterDraw_;
  delete eventAfterVisit_;
  delete eventProjectionChanged_;

  // Dispatched events and the destroyed scenes no longer need the renderer by this point.
  delete renderer_;
  renderer_ = nullptr;
  // Log lines stop reaching the console before it goes.
  setLogSink(nullptr);
  console_->release();
  console_ = nullptr;

  // The dispatcher is detached from the shared node graph before its release.
  eventDispatcher_->setNodeGraph(nullptr);
  eventDispatcher_->release();
  Touch::setLocationConverter(nullptr);
  if (openGLView_) openGLView_->release();

  // Empty hooks keep the GL layer from calling back into a director being destroyed; a new
  // director's init installs them again.
  renderHooks() = RenderHooks();
  Configuration::destroyInstance();
  // Only the shared director clears the shared pointer, so a later getInstance makes a fresh one.
  if (sharedDirector == this) sharedDirector = nullptr;
}

void Director::setGLView(GLView* openGLView) {
  // A null view and the view already set are both ignored.
  if (!openGLView || openGLView_ == openGLView) return;
  Configuration::getInstance()->gatherGLInfo();
  // The director keeps this reference while the view is set; purgeDirector hands it over through
  // the view's end.
  openGLView->retain();
  if (openGLView_) openGLView_->release();
  openGLView_ = openGLView;
  // The window size in points is the view's design resolution.
  winSizeInPoints_ = openGLView_->getDesignResolutionSize();
  // Runs after openGLView_ is set, since createStatsLabel returns early without a view.
  createStatsLabel();
  // Enabled before the projection is set: scenes made before the view hear of the window's projection
  // and give their cameras its size.
  eventDispatcher_->setEnabled(true);
  setGLDefaultValues();
  renderer_->initGLView();
}

void Director::setGLDefaultValues() {
  // Premultiplied-alpha blending: source colour taken as is, destination scaled by one minus
  // source alpha.
  GLStateCache::setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  renderer_->setDepthTest(false);
  // Rebuilds the matrices for the current window size and announces the change.
  setProjection(projection_);
}

void Director::releaseStatsLabels() {
  // Each label that exists is released and all three are nulled, so a partly built set is cleared
  // too.
  for (LabelAtlas** label : {&FPSLabel_, &drawnBatchesLabel_, &drawnVerticesLabel_}) {
    if (*label) (*label)->release();
    *label = nullptr;
  }
}

// Makes or remakes the three statistics labels from the built-in digits image.
void Director::createStatsLabel() {
  // The labels need the GL context the view brings; setGLView makes them once there is one. (A view may set
  // its design resolution, and so call here, before it is handed to the director.)
  if (!openGLView_) return;
  std::string fpsText = "00.0";
  std::string batchesText = "000";
  std::string verticesText = "00000";
  // A remake keeps the text already shown, but only when all three labels existed; otherwise
  // placeholders are used.
  if (FPSLabel_ && drawnBatchesLabel_ && drawnVerticesLabel_) {
    fpsText = FPSLabel_->getString();
    batchesText = drawnBatchesLabel_->getString();
    verticesText = drawnVerticesLabel_->getString();
  }
  // An earlier label set goes together with its cached digits texture, so the texture is made
  // again from the image below.
  if (FPSLabel_ || drawnBatchesLabel_ || drawnVerticesLabel_) {
    releaseStatsLabels();
    textureCache_->removeTextureForKey(kStatsImageKey);
    FileUtils::getInstance()->clearPathCache();
  }

  // The digits are drawn small and often: four bits a channel are plenty.
  const PixelFormat savedFormat = Texture2D::getDefaultPixelFormat();
  Texture2D::setDefaultPixelFormat(PixelFormat::RGBA4444);
  Texture2D* texture = nullptr;
  auto* image = new Image();
  if (image->initWithImageData(fpsImageData, fpsImageDataLength())) {
    texture = textureCache_->addImageWithKey(image, kStatsImageKey);
  } else {
    logMessage("Director: the statistics digits image cannot be decoded; no statistics");
  }
  image->release();
  // The caller's default format is restored whether or not decoding succeeded.
  Texture2D::setDefaultPixelFormat(savedFormat);
  // Without the texture no labels are made, and showStats then returns early each frame.
  if (!texture) return;

  auto makeLabel = [&](const std::string& text) -> LabelAtlas* {
    LabelAtlas* label = LabelAtlas::create();
    // Returns null when creation or setup fails; the caller then drops all three.
    if (!label || !label->initFromText(text, texture, 12, 32, '.')) return nullptr;
    // The cells are measured in the image's own pixels, whatever the content scale.
    label->setIgnoreContentScale(true);
    label->retain();
    // At a content scale factor of 2 each label is drawn at half scale.
    label->setScale(1.0f / contentScaleFactor_);
    return label;
  };
  FPSLabel_ = makeLabel(fpsText);
  drawnBatchesLabel_ = makeLabel(batchesText);
  drawnVerticesLabel_ = makeLabel(verticesText);
  // The labels are shown only as a complete set.
  if (!FPSLabel_ || !drawnBatchesLabel_ || !drawnVerticesLabel_) {
    releaseStatsLabels();
    return;
  }

  // Rows stand a whole number of points apart: factor 1 gives 22, factor 2 gives 11, factor 3
  // gives 7 (22/3 = 7.33 rounded down).
  const auto step = static_cast<float>(static_cast<int>(22 / contentScaleFactor_));
  const Vec2 origin = getVisibleOrigin();
  // Vertices on top, batches in the middle, frame rate at the visible origin.
  drawnVerticesLabel_->setPosition(Vec2(0, step * 2) + origin);
  drawnBatchesLabel_->setPosition(Vec2(0, step) + origin);
  FPSLabel_->setPosition(origin);
}

// At 480x320 points and factor 2 this gives 960x640 pixels.
Size Director::getWinSizeInPixels() const {
  return Size(winSizeInPoints_.width * contentScaleFactor_, winSizeInPoints_.height * contentScaleFactor_);
}

Size Director::getVisibleSize() const {
  // Zero until a view is set.
  return openGLView_ ? openGLView_->getVisibleSize() : Size();
}

Vec2 Director::getVisibleOrigin() const {
  return openGLView_ ? openGLView_->getVisibleOrigin() : Vec2();
}

float Director::getZEye() const {
  // Eye distance from the z=0 plane for the 3D projection, proportional to the window height:
  // height 320 gives about 276.7.
  return winSizeInPoints_.height / 1.1566f;
}

// Sets the viewport to the whole window and rebuilds the matrices for 2D or 3D; CUSTOM and any
// other kind leave them as they are. In every case the kind is stored, GL state is marked dirty,
// and the projection-changed event is dispatched.
void Director::setProjection(Projection projection) {
  const Size size = winSizeInPoints_;
  if (openGLView_) openGLView_->setViewportInPoints(0, 0, size.width, size.height);

  switch (projection) {
    case Projection::_2D: {
      Mat4 ortho;
      // One unit per point, origin at bottom left, depth from -1024 to 1024.
      Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &ortho);
      loadMatrix(MatrixStackType::PROJECTION, ortho);
      loadIdentityMatrix(MatrixStackType::MODELVIEW);
      break;
    }
    case Projection::_3D: {
      const float zeye = getZEye();
      Mat4 perspective;
      Mat4 lookAt;
      // A 60 degree perspective from the window centre at height zeye, looking at the z=0 plane;
      // for height 320 the far plane is about 276.7 + 160 = 436.7.
      Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &perspective);
      Mat4::createLookAt(Vec3(size.width / 2, size.height / 2, zeye),
                         Vec3(size.width / 2, size.height / 2, 0), Vec3(0, 1, 0), &lookAt);
      // Perspective and view are combined in the projection stack, leaving the model-view stack at
      // identity.
      loadMatrix(MatrixStackType::PROJECTION, perspective * lookAt);
      loadIdentityMatrix(MatrixStackType::MODELVIEW);
      break;
    }
    default:
      break;
  }
  projection_ = projection;
  GLStateCache::markProjectionDirty();
  eventDispatcher_->dispatchEvent(eventProjectionChanged_);
}

// Unprojects a view point (y growing downward) through the inverse of projection times model-view
// at the clip depth m[14]/m[15]. With the 2D projection and a 480x320 design size, the point (0,0)
// becomes clip (-1, 1) and then GL (0, 320).
Vec2 Director::convertToGL(const Vec2& point) const {
  const Mat4 transform = getMatrix(MatrixStackType::PROJECTION) * getMatrix(MatrixStackType::MODELVIEW);
  const float zClip = transform.m[14] / transform.m[15];
  const Size glSize = openGLView_ ? openGLView_->getDesignResolutionSize() : winSizeInPoints_;
  // Without a size there is no view space to convert from.
  if (!(glSize.width > 0) || !(glSize.height > 0)) return point;
  const Vec4 clipCoord(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height, zClip, 1);
  Vec4 glCoord;
  transform.getInversed().transformVector(clipCoord, &glCoord);
  // Dividing by w undoes the perspective division.
  const float factor = 1.0f / glCoord.w;
  return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// --- matrices ---

void Director::initMatrixStack() {
  // Each stack ends with exactly one identity matrix; the operations below act on the top matrix
  // and do nothing on an empty stack.
  for (MatrixStack* stack : {&modelViewMatrixStack_, &projectionMatrixStack_, &textureMatrixStack_}) {
    stack->clear();
    stack->reserve(kMatrixStackReserve);
    stack->push_back(Mat4::IDENTITY);
  }
}

void Director::resetMatrixStack() {
  initMatrixStack();
}

void Director::pushMatrix(MatrixStackType type) {
  MatrixStack* stack = matrixStack(type);
  // The new top starts as a copy of the old one, so a later pop restores it.
  if (stack && !stack->empty()) stack->push_back(stack->back());
}

void Director::loadIdentityMatrix(MatrixStackType type) {
  loadMatrix(type, Mat4::IDENTITY);
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
  MatrixStack* stack = matrixStack(type);
  if (stack && !stack->empty()) stack->back() = mat;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat) {
  MatrixStack* stack = matrixStack(type);
  if (stack && !stack->empty()) stack->back() = stack->back() * mat;
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
  // MODELVIEW and any type not named below read the model-view stack; an empty stack answers with
  // identity.
  const MatrixStack* stack = &modelViewMatrixStack_;
  if (type == MatrixStackType::PROJECTION) stack = &projectionMatrixStack_;
  if (type == MatrixStackType::TEXTURE) stack = &textureMatrixStack_;
  return stack->empty() ? Mat4::IDENTITY : stack->back();
}

// --- loop ---

void Director::calculateDeltaTime() {
  const double now = Clock::now();
  // The first frame after a start or resume, or without an earlier timestamp, gets a zero step;
  // frames stamped 10.000 s and 10.016 s give 0.016.
  if (nextDeltaTimeZero_ || !lastUpdateValid_) {
    nextDeltaTimeZero_ = false;
    deltaTime_ = 0;
  } else {
    deltaTime_ = static_cast<float>(now - lastUpdate_);
    // A clock that stood still or went back, or a NaN difference, also gives zero.
    if (!(deltaTime_ > 0)) deltaTime_ = 0;
  }
  lastUpdate_ = now;
  lastUpdateValid_ = true;
}

void Director::drawScene() {
  calculateDeltaTime();
  if (openGLView_) openGLView_->pollEvents();

  if (!paused_) {
    // While paused, scheduled updates and actions stand still, but the scene still renders.
    scheduler_->update(deltaTime_);
    eventDispatcher_->dispatchEvent(eventAfterUpdate_);
  }

  renderer_->clear();

  // A scene set by runWithScene or replaceScene becomes current here, after this frame's update.
  if (nextScene_) switchToNextScene();

  // Whatever the scene leaves on the model-view top is discarded by the matching pop below.
  pushMatrix(MatrixStackType::MODELVIEW);
  if (runningScene_) {
    PhysicsWorld* world = runningScene_->getPhysicsWorld();
    // An auto-stepping physics world advances by the same step the scheduler got.
    if (world != nullptr && world->isAutoStep()) world->step(deltaTime_);
    renderer_->clearDrawStats();
    runningScene_->render(renderer_);
    eventDispatcher_->dispatchEvent(eventAfterVisit_);
  }
  // The notification node is drawn over the scene with an identity parent transform.
  if (notificationNode_) notificationNode_->visit(renderer_, Mat4::IDENTITY, 0);
  if (displayStats_) showStats();
  renderer_->render();
  eventDispatcher_->dispatchEvent(eventAfterDraw_);
  popMatrix(MatrixStackType::MODELVIEW);

  totalFrames_++;
  if (openGLView_) openGLView_->swapBuffers();
  // Measured after the swap, from the time stamped at the frame's start.
  if (displayStats_) calculateFrameTime();
}

void Director::showStats() {
  // Time keeps accumulating even while the labels are missing.
  accumDt_ += deltaTime_;
  if (!FPSLabel_ || !drawnBatchesLabel_ || !drawnVerticesLabel_) return;

  char text[64];
  // Each frame weighs a tenth of the new step against nine tenths of the old average: steady 1/60
  // s steps settle at 60 frames a second.
  smoothedDeltaTime_ = 0.1f * deltaTime_ + 0.9f * smoothedDeltaTime_;
  frameRate_ = 1.0f / smoothedDeltaTime_;
  // The frame-rate text changes at most about ten times a second; the count labels change only
  // when their counts do.
  if (accumDt_ > 0.1f) {
    std::snprintf(text, sizeof text, "%.1f / %.3f", frameRate_, secondsPerFrame_);
    FPSLabel_->setString(text);
    accumDt_ = 0;
  }
  const auto batches = static_cast<unsigned long>(renderer_->getDrawnBatches());
  if (batches != shownBatches_) {
    std::snprintf(text, sizeof text, "GL calls:%6lu", batches);
    drawnBatchesLabel_->setString(text);
    shownBatches_ = batches;
  }
  const auto vertices = static_cast<unsigned long>(renderer_->getDrawnVertices());
  if (vertices != shownVertices_) {
    std::snprintf(text, sizeof text, "GL verts:%6lu", vertices);
    drawnVerticesLabel_->setString(text);
    shownVertices_ = vertices;
  }
  drawnVerticesLabel_->visit(renderer_, Mat4::IDENTITY, 0);
  drawnBatchesLabel_->visit(renderer_, Mat4::IDENTITY, 0);
  FPSLabel_->visit(renderer_, Mat4::IDENTITY, 0);
}

void Director::calculateFrameTime() {
  static float smoothed = 0.0f;
  const double now = Clock::now();
  // The frame's working time, smoothed the same way as the frame rate, kept in a function-level
  // static between calls.
  smoothed = 0.1f * static_cast<float>(now - lastUpdate_) + 0.9f * smoothed;
  secondsPerFrame_ = smoothed;
}

void Director::pause() {
  if (paused_) return;
  // A second pause keeps the first saved interval because of the early return.
  oldAnimationInterval_ = animationInterval_;
  // While paused the loop is slowed to four frames a second.
  setAnimationInterval(1.0 / 4.0);
  paused_ = true;
}

void Director::resume() {
  if (!paused_) return;
  setAnimationInterval(oldAnimationInterval_);
  paused_ = false;
  // The time spent paused is not handed to the scheduler as one long frame.
  deltaTime_ = 0;
  setNextDeltaTimeZero(true);
}

// --- scenes ---

void Director::runWithScene(Scene* scene) {
  if (!scene) {
    logMessage("Director: runWithScene with a null scene ignored");
    return;
  }
  // No cleanup is sent to the scene being left for this one.
  sendCleanupToScene_ = false;
  scene->retain();
  // The stack slot holds the only reference for the pending scene; nextScene_ takes none of its
  // own.
  scenesStack_.push_back(scene);
  nextScene_ = scene;
  startAnimation();
}

void Director::replaceScene(Scene* scene) {
  if (!scene) {
    logMessage("Director: replaceScene with a null scene ignored");
    return;
  }
  // Setting the scene already pending changes nothing.
  if (scene == nextScene_) return;
  // With nothing running yet this is the first scene, started as runWithScene starts it; one that was
  // pending already stays in the stack below it and never runs.
  if (!runningScene_) {
    runWithScene(scene);
    return;
  }

  // A pending scene that never ran is exited if needed and cleaned up; its reference is its stack
  // slot, released below when the top is overwritten.
  if (nextScene_) {
    if (nextScene_->isRunning()) nextScene_->onExit();
    nextScene_->cleanup();
    nextScene_ = nullptr;
  }

  // Always true here, since the case with no running scene returned above, so the outgoing scene
  // is cleaned up when it leaves.
  sendCleanupToScene_ = runningScene_ != nullptr;
  scene->retain();
  if (scenesStack_.empty()) {
    scenesStack_.push_back(scene);
  } else {
    // The running scene keeps its own reference from switchToNextScene until it is switched out.
    Scene* outgoing = scenesStack_.back();
    scenesStack_.back() = scene;
    outgoing->release();
  }
  nextScene_ = scene;
}

void Director::switchToNextScene() {
  // A transition scene makes the exit calls of the scene it replaces and the enter calls of the scene that
  // replaces it itself.
  const bool runningIsTransition = dynamic_cast<TransitionScene*>(runningScene_) != nullptr;
  const bool nextIsTransition = dynamic_cast<TransitionScene*>(nextScene_) != nullptr;
  // When the next scene is a transition, the old scene is not exited here; when the old one was a
  // transition, the new one is not entered here.
  if (runningScene_) {
    if (!nextIsTransition) {
      runningScene_->onExitTransitionStart();
      runningScene_->onExit();
      if (sendCleanupToScene_) runningScene_->cleanup();
    }
    runningScene_->release();
  }
  runningScene_ = nextScene_;
  // The running scene takes a reference of its own, separate from its stack slot.
  nextScene_->retain();
  nextScene_ = nullptr;
  if (!runningIsTransition) {
    runningScene_->onEnter();
    runningScene_->onEnterTransitionFinished();
  }
}

void Director::setNotificationNode(Node* node) {
  // Retaining before releasing keeps a node passed in again alive.
  if (node) node->retain();
  if (notificationNode_) notificationNode_->release();
  notificationNode_ = node;
}

// --- teardown (not reached during play) ---

void Director::reset() {
  scheduler_->unscheduleAll();
  eventDispatcher_->removeAllListeners();
  if (runningScene_) {
    runningScene_->onExit();
    runningScene_->cleanup();
    runningScene_->release();
  }
  runningScene_ = nullptr;
  nextScene_ = nullptr;
  for (Scene* scene : scenesStack_) scene->release();
  scenesStack_.clear();
  // Marks animation invalid so mainLoop draws nothing until startAnimation.
  stopAnimation();
  releaseStatsLabels();
  FontFNT::purgeConfigCache();
  // Fonts still held by live labels keep the library open until the last of them is gone.
  FontFreeType::shutdownLibrary();
  DrawPrimitives::release();

  // The engine's caches go in this order: frames and animations before the textures they hold, program
  // states with the programs, then the services that everything above may still have used.
  AnimationCache::destroyInstance();
  SpriteFrameCache::destroyInstance();
  GLProgramCache::destroyInstance();
  ProgramStateCache::destroyInstance();
  FileUtils::destroyInstance();
  BackgroundTaskPool::destroyInstance();
  UserSettings::destroyInstance();
  GLStateCache::invalidate();
  destroyTextureCache();
}

// Run from mainLoop when a purge was asked for; after the final release the object may be gone, so
// nothing follows it.
void Director::purgeDirector() {
  reset();
  if (openGLView_) {
    // The view's end gives up the reference this director held on it.
    GLView* view = openGLView_;
    // Cleared first, so the destructor does not release the view a second time.
    openGLView_ = nullptr;
    view->end();
  }
  release();
}

// Brings the director back after reset with a new texture cache and the action manager
// rescheduled; animation stays stopped until runWithScene starts it again.
void Director::restartDirector() {
  reset();
  initTextureCache();
  scheduler_->scheduleUpdate(actionManager_, INT_MIN, false);
  // Objects autoreleased during the teardown are freed now.
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  ScriptEngineRegistry::getInstance()->sendDirectorRestartEvent();
}

// --- DisplayLinkDirector ---

void DisplayLinkDirector::mainLoop() {
  // Each request flag is cleared before it is acted on, and a request takes the place of that
  // tick's frame.
  if (purgeDirector_) {
    purgeDirector_ = false;
    purgeDirector();
  } else if (restartDirector_) {
    restartDirector_ = false;
    restartDirector();
  } else if (!invalid_) {
    drawScene();
    // Objects autoreleased during the frame are freed after it.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  }
}

void DisplayLinkDirector::setAnimationInterval(double interval) {
  animationInterval_ = interval;
  // While stopped only the value is stored; startAnimation hands it to the application later.
  if (!invalid_) {
    stopAnimation();
    startAnimation();
  }
}

void DisplayLinkDirector::startAnimation() {
  // Stamps the start time and asks for a zero next step, so the time while stopped is not counted.
  lastUpdate_ = Clock::now();
  lastUpdateValid_ = true;
  invalid_ = false;
  if (Application* application = Application::getInstance()) {
    application->setAnimationInterval(animationInterval_);
  }
  setNextDeltaTimeZero(true);
}

void DisplayLinkDirector::stopAnimation() {
  // Only the flag changes; the application keeps calling mainLoop, which then draws nothing.
  invalid_ = true;
}

}  // namespace mirelo
