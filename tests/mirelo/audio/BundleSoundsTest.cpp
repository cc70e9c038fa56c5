#include <filesystem>

#include "AudioFixture.h"
#include "mirelo/audio/SimpleAudioEngine.h"

namespace {

using Sonderhal::SimpleAudioEngine;

class BundleSoundsTest : public LoopbackAudioTest {};

// The game's own sounds go through the same decoders as the test tones: every one loads as an effect,
// and the menu music plays.
TEST_F(BundleSoundsTest, EverySoundOfTheBundleLoadsAndTheMenuMusicPlays) {
  const std::filesystem::path bundle = MIRELO_BUNDLE_DIR;
  SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
  int sounds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(bundle)) {
    if (entry.path().extension() != ".mp3") continue;
    ++sounds;
    std::string path = entry.path().string();
    unsigned id = audio->playEffect(path.c_str());
    EXPECT_LT(id, SimpleAudioEngine::kEffectRefused) << path;
    audio->stopEffect(id);
  }
  ASSERT_GT(sounds, 0) << "no sounds in " << bundle;

  std::string music = (bundle / "menu-bg.mp3").string();
  ASSERT_TRUE(std::filesystem::exists(music));
  audio->playBackgroundMusic(music.c_str(), true);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  testkit::renderLoopback(kRate / 2);
  EXPECT_GT(testkit::rms(testkit::renderLoopback(kRate)), 0.001) << "the menu music is audible";
}

}  // namespace
