/*
 * Points this program's settings, cache and data folders at a temporary folder, or at one a parent
 * process already chose, before any test runs, and gathers the helpers the screen tests share.
 * ScreensSuite checks that choice, then forgets stored settings both before and after each test.
 * Taps go through the driver and run one frame, or fifteen while the director is paused. The audio
 * helpers read the engine's OpenAL sources directly in its context, counting sources left paused
 * or looping, or playing sources bound to one file's buffer.
 */
#include "tests/game/ScreenTestSupport.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>

#include "game/MenuLayout.h"
#include "game/ShopRules.h"
#include "game/Singleton.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/audio/ios/SHBufferManager.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/ui/Button.h"
#include "tests/support/TempFolder.h"

namespace pelvarin::test {

namespace {

// A function-local static: the folder is made on first use, which the initializer below triggers
// during static initialization, and it lasts until the program exits.
const support::TempFolder& home() {
  static support::TempFolder folder;
  return folder;
}

// Chosen before any test runs, so that nothing of this program reads or writes the user's own settings.
// A second process started by a test inherits the folders.
const bool kFoldersChosen = [] {
  // Set only when unset, so a child process keeps its parent's folder; the three XDG variables
  // below are always overwritten to sit under that root.
  if (!std::getenv("PELVARIN_TEST_SETTINGS")) ::setenv("PELVARIN_TEST_SETTINGS", home().path().c_str(), 1);
  const std::string root = std::getenv("PELVARIN_TEST_SETTINGS");
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  return true;
}();

}  // namespace

const std::string& settingsFolder() {
  // Read from the environment once, on the first call; later changes to the variable do not move
  // it.
  static const std::string folder = std::string(std::getenv("PELVARIN_TEST_SETTINGS")) + "/config/pelvarin";
  return folder;
}

void forgetSettings() {
  // A missing file makes remove fail, which is ignored; the in-memory defaults are reset as well,
  // so neither copy of the old values survives.
  std::remove((settingsFolder() + "/UserDefaults.plist").c_str());
  ioskit::UserDefaults::resetStandardUserDefaults();
}

::testing::AssertionResult isFreshRun(const Singleton& state) {
  const int boosts =
      state.strengthDrink + state.luckyStrength + state.luckyClover + state.rockBook + state.diamondPolish;
  if (state.level == 1 && state.money == 0 && state.dynamiteCount == 0 && boosts == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "level " << state.level << ", money " << state.money
                                       << ", dynamite " << state.dynamiteCount << ", boosts set " << boosts;
}

mirelo::Vec2 centreOf(mirelo::Node* node) {
  const mirelo::Size size = node->getContentSize();
  // Converting the content centre to world space takes in the node's scale, rotation and every
  // parent's position.
  return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

mirelo::Vec2 offerTouchPoint(int offer, const mirelo::Size& V) {
  // 40 art units above the icon's position, scaled by artScale for this screen size.
  return offerIconPosition(offer, V) + mirelo::Vec2(0, 40 * artScale(V));
}

int tiedUpSources() {
  mirelo::SHSoundEngine* engine = mirelo::SimpleAudioEngine::sharedEngine()->soundEngine();
  // OpenAL queries act on the current context, so the engine's own context must be current first.
  alcMakeContextCurrent(engine->openALContext());
  int count = 0;
  for (int i = 0; i < engine->sourceTotal(); ++i) {
    const ALuint source = engine->sourceName(i);
    // Slots with no name, or with a name OpenAL no longer knows as a source, are skipped.
    if (!source || !alIsSource(source)) continue;
    ALint state = 0, looping = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_LOOPING, &looping);
    // A stopped source, or one playing once without looping, is not counted.
    if (state == AL_PAUSED || (state == AL_PLAYING && looping)) ++count;
  }
  return count;
}

int timesStarted(const char* file) {
  mirelo::SimpleAudioEngine* audio = mirelo::SimpleAudioEngine::sharedEngine();
  const int buffer =
      audio->bufferManager()->bufferForFile(mirelo::FileUtils::getInstance()->resolvePath(file), false);
  // A negative result is treated as no buffer for the file, so nothing can be playing it.
  if (buffer < 0) return 0;
  mirelo::SHSoundEngine* engine = audio->soundEngine();
  const ALuint name = engine->bufferName(buffer);
  alcMakeContextCurrent(engine->openALContext());
  int count = 0;
  for (int i = 0; i < engine->sourceTotal(); ++i) {
    ALint state = 0, attached = 0;
    alGetSourcei(engine->sourceName(i), AL_SOURCE_STATE, &state);
    alGetSourcei(engine->sourceName(i), AL_BUFFER, &attached);
    // The comparison adds 1 for each playing source whose attached buffer is this file's.
    count += state == AL_PLAYING && static_cast<ALuint>(attached) == name;
  }
  return count;
}

mirelo::ui::Button* findButton(mirelo::Node* root, const std::string& normalImage) {
  if (!root) return nullptr;
  auto* button = dynamic_cast<mirelo::ui::Button*>(root);
  // Depth-first: the root is tested before its children, and the children in their stored order;
  // the first match wins.
  if (button && button->getTextureName(mirelo::ui::Button::NORMAL) == normalImage) return button;
  for (mirelo::Node* child : root->getChildren())
    if (mirelo::ui::Button* found = findButton(child, normalImage)) return found;
  return nullptr;
}

void ScreensSuite::SetUp() {
  ASSERT_TRUE(kFoldersChosen);
  PlayScreenSuite::SetUp();
  forgetSettings();
}

void ScreensSuite::TearDown() {
  // A test that ended with the panel open leaves the director paused for the next one.
  mirelo::Director::getInstance()->resume();
  PlayScreenSuite::TearDown();
  forgetSettings();
}

void ScreensSuite::tapOn(mirelo::Node* node) {
  ASSERT_NE(node, nullptr);
  tapAt(centreOf(node));
}

void ScreensSuite::tapAt(const mirelo::Vec2& where) {
  game_->tap(where);
  // At 60 frames a second, 15 steps make up the quarter second a paused director needs before it
  // runs a frame.
  game_->step(mirelo::Director::getInstance()->isPaused() ? 15 : 1);
}

GameLayer* ScreensSuite::playShown(const std::string& levelText, int level) {
  levels_->write("level" + std::to_string(level) + ".txt", levelText);
  Singleton::getInstance().level = level;
  // Clears cached path lookups so the level file just written is found again rather than an
  // earlier resolution.
  mirelo::FileUtils::getInstance()->clearPathCache();
  return game_->show([] { return GameLayer::createScene(); }) ? game_->find<GameLayer>() : nullptr;
}

}  // namespace pelvarin::test
