#pragma once

#include <memory>
#include <string>

#include "ioskit/audio/AudioPlayerDelegate.h"

namespace ioskit {

// Plays one sound file (WAV, MP3, anything libsndfile reads) by streaming it into an OpenAL source
// on a context of its own on the shared output device. The context's listener is never touched by the
// effects, so the effects' master gain cannot change the music.
class AudioPlayer {
 public:
  // Opens the file; null with a reason in `error` when it cannot be read.
  static std::unique_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path, std::string* error);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Queues the first audio so that play starts at once; false when there is no output.
  bool prepareToPlay();
  // Plays from the current time; false when there is no output.
  bool play();
  // Pauses, keeping the queued audio.
  void pause();
  // Stops, keeping the current time.
  void stop();
  bool isPlaying() const;
  double currentTime() const;
  void setCurrentTime(double seconds);
  double duration() const;
  float volume() const;
  void setVolume(float volume);
  // -1 plays for ever; n plays n + 1 times.
  long numberOfLoops() const;
  void setNumberOfLoops(long loops);
  void setDelegate(AudioPlayerDelegate* delegate);
  AudioPlayerDelegate* delegate() const;
  const std::string& path() const;

  // Streaming runs on a thread of its own by default. Tests that render a loopback device switch it
  // off and call serviceAll between renders, which keeps every playing player's queue full.
  static void setAutomaticStreaming(bool automatic);
  static void serviceAll();
  // Called by the audio session: pauses the playing players (begin) and notifies them.
  static void interruptAll(bool begin);

  struct Impl;

 private:
  explicit AudioPlayer(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace ioskit
