/*
 * Tests a loader that reads a sound file into one memory block for OpenAL. The cases cover which
 * paths take the WAV route, which sample formats each route accepts or converts to 16-bit, how MP3
 * decodes, and what happens with missing, garbage, truncated or misleading files. Loaded owns the
 * returned block and frees it when a case ends, so each case passes its fields straight to
 * loadAudioFileIntoBuffer.
 */
#include "mirelo/audio/ios/SHAudioLoading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/AudioTestKit.h"
#include "tests/support/TempFolder.h"

namespace {

using testkit::Tone;

struct Loaded {
  void* data = nullptr;
  ALsizei size = 0;
  ALenum format = 0;
  ALsizei frequency = 0;
  // free does nothing on null, so refused loads need no special handling.
  ~Loaded() { free(data); }
};

TEST(AudioLoadingTest, RouteFollowsTheExtension) {
  struct Case {
    const char* path;
    bool wav;
  } cases[] = {
      {"/a/beep.wav", true}, {"/a/BEEP.WAV", true},  {"/a/beep", true},       {"/a.dir/beep", true},
      {"/a/.hidden", true},  {"/a/beep.mp3", false}, {"beep.wav.mp3", false}, {"/a/beep.wave", false},
  };
  // Only a final .wav in any case, or no extension at all, takes the WAV route; a dot in a folder
  // name or at the start of a hidden file's name does not count.
  for (const Case& c : cases) EXPECT_EQ(mirelo::takesWavRoute(c.path), c.wav) << c.path;
}

TEST(AudioLoadingTest, DecodesWhatOpenALTakesAndRefusesTheRest) {
  support::TempFolder folder;
  struct Case {
    const char* name;
    Tone tone;
    ALenum format;  // 0: refused
  } cases[] = {
      {"mono16.wav", {.seconds = 0.5, .channels = 1}, AL_FORMAT_MONO16},
      {"stereo8.WAV",
       {.seconds = 0.5, .channels = 2, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
       AL_FORMAT_STEREO8},
      {"stereo16", {.seconds = 0.5, .channels = 2}, AL_FORMAT_STEREO16},
      {"deep.wav", {.seconds = 0.5, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_24}, 0},
      {"float.wav", {.seconds = 0.5, .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT}, 0},
      {"rifx.wav", {.seconds = 0.5, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG}, 0},
      {"three.wav", {.seconds = 0.5, .channels = 3}, 0},
      // Every other extension is decoded to 16-bit, whatever the file holds.
      {"deep.flac",
       {.seconds = 0.5, .channels = 2, .format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
       AL_FORMAT_STEREO16},
      {"float.aiff", {.seconds = 0.5, .format = SF_FORMAT_AIFF | SF_FORMAT_FLOAT}, AL_FORMAT_MONO16},
      {"three.flac", {.seconds = 0.5, .channels = 3, .format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16}, 0},
  };
  for (const Case& c : cases) {
    std::string path = testkit::writeTone(folder.file(c.name), c.tone);
    ASSERT_FALSE(path.empty()) << c.name;
    Loaded l;
    l.data = mirelo::loadAudioFileIntoBuffer(path, &l.size, &l.format, &l.frequency);
    if (c.format == 0) {
      EXPECT_EQ(l.data, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(l.data, nullptr) << c.name;
    EXPECT_EQ(l.format, c.format) << c.name;
    EXPECT_EQ(l.frequency, 44100) << c.name;
    // Bytes per frame are 1 for mono 8-bit, 4 for stereo 16-bit, and 2 for the other two formats
    // used, mono 16-bit and stereo 8-bit.
    int bytesPerFrame = (c.format == AL_FORMAT_MONO8 ? 1 : c.format == AL_FORMAT_STEREO16 ? 4 : 2);
    // 0.5 s at 44100 Hz is 22050 frames, so stereo 16-bit expects 88200 bytes.
    EXPECT_EQ(l.size, 22050 * bytesPerFrame) << c.name;
  }
}

TEST(AudioLoadingTest, Mp3DecodesToMono16) {
  support::TempFolder folder;
  std::string path = testkit::writeTone(
      folder.file("dig.mp3"), {.seconds = 0.5, .format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III});
  ASSERT_FALSE(path.empty());
  Loaded l;
  l.data = mirelo::loadAudioFileIntoBuffer(path, &l.size, &l.format, &l.frequency);
  ASSERT_NE(l.data, nullptr);
  EXPECT_EQ(l.format, AL_FORMAT_MONO16);
  EXPECT_EQ(l.frequency, 44100);
  // size / 2 counts mono 16-bit samples.
  EXPECT_NEAR(l.size / 2, 22050, 1200);  // the encoder may pad a frame
}

TEST(AudioLoadingTest, MissingEmptyAndGarbageFilesLoadNothing) {
  support::TempFolder folder;
  std::string junk = folder.file("junk.wav");
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("RIFF\x10\0\0\0WAVEfmt ", f);
  fclose(f);
  for (std::string path :
       {std::string(), folder.file("none.wav"), folder.file("none.mp3"), junk, folder.file("junk.mp3")}) {
    // The last case renames the garbage file to .mp3, so the same bytes go down the non-WAV route.
    if (path == folder.file("junk.mp3")) rename(junk.c_str(), path.c_str());
    Loaded l;
    l.data = mirelo::loadAudioFileIntoBuffer(path, &l.size, &l.format, &l.frequency);
    EXPECT_EQ(l.data, nullptr) << path;
  }
}

// A file cut short after its header was written: both routes report the samples actually there, and
// what they report is the sound, not silence standing in for the missing part.
TEST(AudioLoadingTest, TruncatedFileGivesWhatIsThereWithoutPadding) {
  support::TempFolder folder;
  // The format is forced to WAV for both names, so .snd sends identical bytes down the non-WAV
  // route.
  for (const char* name : {"cut.wav", "cut.snd"}) {
    std::string path = testkit::writeTone(
        folder.file(name),
        {.seconds = 1.0, .frequency = 441.0, .amplitude = 0.9, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16});
    ASSERT_FALSE(path.empty());
    const long header = 44;
    const long keptFrames = 10000;
    // Keeps the 44-byte header and 10000 frames of 2 bytes each, cutting the rest of the second.
    ASSERT_EQ(truncate(path.c_str(), header + keptFrames * 2), 0);
    Loaded l;
    l.data = mirelo::loadAudioFileIntoBuffer(path, &l.size, &l.format, &l.frequency);
    ASSERT_NE(l.data, nullptr) << name;
    EXPECT_EQ(l.size, keptFrames * 2) << name;
    auto* samples = static_cast<int16_t*>(l.data);
    int loudTail = 0;
    // More than half of the last 100 samples must be loud; at amplitude 0.9, silence padding would
    // leave them near zero.
    for (long i = keptFrames - 100; i < keptFrames; ++i) loudTail += std::abs(samples[i]) > 1000;
    EXPECT_GT(loudTail, 50) << name << ": the last samples are the tone";
  }
}

// A header that claims far more data than the file has must not decide the allocation.
TEST(AudioLoadingTest, LyingHeaderSizeIsBoundedByTheFile) {
  support::TempFolder folder;
  std::string path = testkit::writeTone(folder.file("liar.wav"), {.seconds = 0.1});
  ASSERT_FALSE(path.empty());
  FILE* f = fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  const unsigned char huge[4] = {0xF0, 0xFF, 0xFF, 0x7F};
  fseek(f, 40, SEEK_SET);  // the data chunk's size
  fwrite(huge, 1, 4, f);
  fseek(f, 4, SEEK_SET);  // and the RIFF size
  fwrite(huge, 1, 4, f);
  fclose(f);
  Loaded l;
  l.data = mirelo::loadAudioFileIntoBuffer(path, &l.size, &l.format, &l.frequency);
  ASSERT_NE(l.data, nullptr);
  // 0.1 s at 44100 Hz is 4410 samples of 2 bytes, the data actually in the file, whatever the
  // header claims.
  EXPECT_EQ(l.size, 4410 * 2);
}

}  // namespace
