#include "tests/game/PlayTestSupport.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdlib>

#include "game/PlayRules.h"
#include "game/Singleton.h"
#include "ioskit/audio/AudioDevice.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/audio/ios/SHBufferManager.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/Scene.h"

namespace pelvarin::test {

std::unique_ptr<support::GameDriver> PlayScreenSuite::game_;
std::unique_ptr<support::TempFolder> PlayScreenSuite::levels_;

namespace {

// The game's sound plays on a loopback device that nothing renders, installed before any test opens one.
// On a device that plays in real time a short effect can end between two frames of a busy machine; here an
// effect sounds until the game stops, pauses or replaces it, so what a test reads from the sources is what
// the game did, never how much time went by.
class SoundThatStandsStill : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(ioskit::AudioDevice::installLoopback(44100)); }
};

[[maybe_unused]] ::testing::Environment* const kSoundThatStandsStill =
    ::testing::AddGlobalTestEnvironment(new SoundThatStandsStill);

}  // namespace

void forgetSounds() {
  Sonderhal::SimpleAudioEngine* audio = Sonderhal::SimpleAudioEngine::getInstance();
  audio->stopAllEffects();
  for (const char* sound : kGameSounds) audio->unloadEffect(sound);
}

bool played(const char* file) {
  const std::string path = mirelo::FileUtils::getInstance()->resolvePath(file);
  return mirelo::SimpleAudioEngine::sharedEngine()->bufferManager()->bufferForFile(path, false) >= 0;
}

namespace {

ALint sourceProperty(unsigned soundId, ALenum property) {
  if (soundId == 0 || soundId >= Sonderhal::SimpleAudioEngine::kEffectRefused) return 0;
  alcMakeContextCurrent(mirelo::SimpleAudioEngine::sharedEngine()->soundEngine()->openALContext());
  if (!alIsSource(soundId)) return 0;
  ALint value = 0;
  alGetSourcei(soundId, property, &value);
  return value;
}

}  // namespace

bool isSounding(unsigned soundId) {
  return sourceProperty(soundId, AL_SOURCE_STATE) == AL_PLAYING;
}

bool isLooping(unsigned soundId) {
  return sourceProperty(soundId, AL_LOOPING) == AL_TRUE;
}

void PlayScreenSuite::startSuite(const support::GameDriver::Screen& screen) {
  levels_ = std::make_unique<support::TempFolder>();
  game_ = std::make_unique<support::GameDriver>();
  ASSERT_TRUE(game_->start(screen, [] { return mirelo::Scene::create(); }));
}

void PlayScreenSuite::TearDownTestSuite() {
  game_.reset();
  levels_.reset();
  mirelo::FileUtils::getInstance()->setSearchPaths({});
}

void PlayScreenSuite::SetUp() {
  ASSERT_TRUE(game_);
  V = game_->visibleSize();
  Singleton& state = Singleton::getInstance();
  state.resetRun();
  state.clearBoosts();
  std::srand(1);
  forgetSounds();
  mirelo::FileUtils::getInstance()->setSearchPaths({levels_->path()});
}

void PlayScreenSuite::TearDown() {
  forgetSounds();
  mirelo::FileUtils::getInstance()->setSearchPaths({});
}

GameLayer* PlayScreenSuite::play(const std::string& levelText, int level) {
  levels_->write("level" + std::to_string(level) + ".txt", levelText);
  return playLevel(level);
}

GameLayer* PlayScreenSuite::playLevel(int level) {
  Singleton::getInstance().level = level;
  mirelo::FileUtils::getInstance()->clearPathCache();
  // These tests read the game's state, not its pixels: frames run the whole main loop but draw nothing.
  const bool shown = game_->show([] {
    mirelo::Scene* scene = GameLayer::createScene();
    if (scene) scene->setVisible(false);
    return scene;
  });
  return shown ? game_->find<GameLayer>() : nullptr;
}

mirelo::Vec2 PlayScreenSuite::screenPoint(int x, int y) {
  return gridToScreen(x, y, game_->visibleSize());
}

int PlayScreenSuite::gridBelowPivot(float depth) {
  const mirelo::Size size = game_->visibleSize();
  const float y = clawPivot(size).y - depth;
  return static_cast<int>(std::lround(448 - (y - 0.16 * size.height) * 448 / (0.84 * size.height)));
}

}  // namespace pelvarin::test
