#pragma once

namespace ioskit {

class AudioPlayer;

// Callbacks of a player; all of them arrive on the main loop (RunLoop::main).
class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  // At the natural end of the last loop (not after stop or pause).
  virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) {}
  // The session was interrupted while this player played; it is paused.
  virtual void audioPlayerBeginInterruption(AudioPlayer* player) {}
  // The interruption is over; the player stays paused until told to play.
  virtual void audioPlayerEndInterruption(AudioPlayer* player) {}
};

}  // namespace ioskit
