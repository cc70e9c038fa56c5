#include "ioskit/audio/AudioPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "ioskit/Log.h"
#include "ioskit/RunLoop.h"
#include "ioskit/audio/AudioDevice.h"

namespace ioskit {

namespace {

constexpr int kBufferCount = 4;
constexpr int kChunkFrames = 4096;

// Every OpenAL call of a player goes to the player's own context, on whichever thread makes it; the
// thread's previous choice comes back afterwards, so scopes may nest.
class ContextScope {
 public:
  explicit ContextScope(ALCcontext* context) : previous_(threadContext()) {
    set_ = context && setThreadContext(context);
  }
  ~ContextScope() {
    if (set_) setThreadContext(previous_);
  }
  bool ok() const { return set_; }

 private:
  ALCcontext* previous_;
  bool set_;
};

}  // namespace

struct AudioPlayer::Impl {
  enum class State { Stopped, Playing, Paused };

  struct Queued {
    ALuint buffer;
    sf_count_t start;  // first frame of the file that this buffer holds
    sf_count_t frames;
  };

  mutable std::mutex mutex;
  std::string path;
  SNDFILE* file = nullptr;
  SF_INFO info{};
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALuint source = 0;
  std::vector<ALuint> freeBuffers;
  // Oldest first; never more than kBufferCount. A vector rather than a double-ended queue, which frees and
  // allocates a block now and then as buffers cycle through it: the streamer allocates nothing.
  std::vector<Queued> queue;
  std::vector<short> chunk;
  State state = State::Stopped;
  sf_count_t decodeFrame = 0;  // the next frame the decoder hands out
  long loopsPlayed = 0;        // how often the decoder went back to the start in this play-through
  bool endOfData = false;      // the last loop is fully queued
  bool interrupted = false;
  long numberOfLoops = 0;
  float volume = 1.0f;
  AudioPlayer* owner = nullptr;
  AudioPlayerDelegate* delegate = nullptr;

  ~Impl() {
    if (context) {
      // A context that holds nothing of this player any more (no error left unread, which could hide a
      // source or buffer it lost track of) goes back to the device for the next player.
      bool emptied = false;
      {
        ContextScope scope(context);
        if (scope.ok()) {
          alSourceStop(source);
          alSourcei(source, AL_BUFFER, 0);
          alDeleteSources(1, &source);
          for (const Queued& q : queue) freeBuffers.push_back(q.buffer);
          alDeleteBuffers(static_cast<ALsizei>(freeBuffers.size()), freeBuffers.data());
          emptied = alGetError() == AL_NO_ERROR;
        }
      }
      if (emptied) {
        AudioDevice::giveBackContext(device, context);
      } else {
        alcDestroyContext(context);
      }
    }
    AudioDevice::release(device);
    if (file) sf_close(file);
  }

  ALenum format() const { return info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

  bool openOutputLocked() {
    if (context) return true;
    if (!device) device = AudioDevice::acquire();
    if (!device) return false;
    context = AudioDevice::createContext(device);
    if (!context) {
      ioskit::log("audio: no context for the player of %s", path.c_str());
      return false;
    }
    ContextScope scope(context);
    if (!scope.ok()) return false;
    alGetError();
    alGenSources(1, &source);
    freeBuffers.resize(kBufferCount);
    alGenBuffers(kBufferCount, freeBuffers.data());
    queue.reserve(kBufferCount);
    alSourcef(source, AL_GAIN, volume);
    // Music is not positioned: keep it centred on the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    if (alGetError() != AL_NO_ERROR) {
      ioskit::log("audio: could not set up the player of %s", path.c_str());
      freeBuffers.clear();
      return false;
    }
    return true;
  }

  bool seekLocked(sf_count_t frame) {
    if (sf_seek(file, frame, SEEK_SET) < 0) {
      ioskit::log("audio: cannot seek in %s", path.c_str());
      return false;
    }
    decodeFrame = frame;
    return true;
  }

  // Decodes into free buffers and queues them; at the end of a loop goes back to the start while loops
  // remain. Each buffer holds one contiguous stretch of the file, which keeps currentTime exact.
  void fillLocked() {
    while (!freeBuffers.empty() && !endOfData) {
      sf_count_t got = sf_readf_short(file, chunk.data(), kChunkFrames);
      if (got <= 0) {
        // Going round again only makes sense when the last round produced something; an empty file
        // looped for ever would spin here.
        bool emptyRound = decodeFrame == 0;
        if (!emptyRound && (numberOfLoops < 0 || loopsPlayed < numberOfLoops)) {
          if (!seekLocked(0)) {
            endOfData = true;
            break;
          }
          ++loopsPlayed;
          continue;
        }
        endOfData = true;
        break;
      }
      ALuint buffer = freeBuffers.back();
      freeBuffers.pop_back();
      alBufferData(buffer, format(), chunk.data(), static_cast<ALsizei>(got * info.channels * sizeof(short)),
                   info.samplerate);
      alSourceQueueBuffers(source, 1, &buffer);
      queue.push_back(Queued{buffer, decodeFrame, got});
      decodeFrame += got;
    }
  }

  void unqueueProcessedLocked() {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queue.empty()) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source, 1, &buffer);
      freeBuffers.push_back(buffer);
      queue.erase(queue.begin());
    }
  }

  // Stops the source and drops everything queued; the decoder goes to `frame`.
  void flushLocked(sf_count_t frame) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    for (const Queued& q : queue) freeBuffers.push_back(q.buffer);
    queue.clear();
    endOfData = false;
    seekLocked(frame);
  }

  sf_count_t currentFrameLocked() const {
    if (queue.empty() || !context) return decodeFrame;
    ContextScope scope(context);
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    sf_count_t off = offset;
    for (const Queued& q : queue) {
      if (off < q.frames) return q.start + off;
      off -= q.frames;
    }
    return decodeFrame;
  }

  bool playLocked() {
    if (!openOutputLocked()) return false;
    ContextScope scope(context);
    if (!scope.ok()) return false;
    interrupted = false;
    if (state == State::Playing) return true;
    if (queue.empty()) {
      endOfData = false;
      fillLocked();
    }
    if (queue.empty()) return false;
    alGetError();
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) return false;
    state = State::Playing;
    return true;
  }

  // Keeps the queue full; notices the natural end. Returns true when the player just finished.
  bool serviceLocked() {
    if (state != State::Playing || !context) return false;
    ContextScope scope(context);
    if (!scope.ok()) return false;
    unqueueProcessedLocked();
    fillLocked();
    ALint sourceState = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_PLAYING) return false;
    if (!queue.empty()) {
      // The stream ran dry before it was refilled: carry on.
      alSourcePlay(source);
      return false;
    }
    state = State::Stopped;
    flushLocked(0);
    loopsPlayed = 0;
    return true;
  }
};

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::weak_ptr<AudioPlayer::Impl>> players;
  std::atomic<bool> automatic{true};
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

// The players still alive, into `live` (emptied first).
void livePlayers(std::vector<std::shared_ptr<AudioPlayer::Impl>>& live) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  live.clear();
  auto end = std::remove_if(r.players.begin(), r.players.end(), [&live](const auto& weak) {
    auto p = weak.lock();
    if (!p) return true;
    live.push_back(std::move(p));
    return false;
  });
  r.players.erase(end, r.players.end());
}

void postFinished(const std::weak_ptr<AudioPlayer::Impl>& weak) {
  RunLoop::main().post([weak] {
    auto impl = weak.lock();
    if (!impl) return;
    AudioPlayer* owner;
    AudioPlayerDelegate* delegate;
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      owner = impl->owner;
      delegate = impl->delegate;
    }
    if (owner && delegate) delegate->audioPlayerDidFinishPlaying(owner, true);
  });
}

// The streaming thread: refills every playing player a hundred times a second.
class Streamer {
 public:
  static void ensureRunning() {
    static Streamer streamer;
    (void)streamer;
  }

 private:
  Streamer() : thread_([this] { run(); }) {}
  ~Streamer() {
    running_ = false;
    thread_.join();
  }
  void run() {
    while (running_) {
      if (registry().automatic) AudioPlayer::serviceAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace

AudioPlayer::AudioPlayer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {
  impl_->owner = this;
}

AudioPlayer::~AudioPlayer() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->owner = nullptr;
  impl_->delegate = nullptr;
  if (impl_->context) {
    ContextScope scope(impl_->context);
    if (scope.ok()) alSourceStop(impl_->source);
  }
}

std::unique_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path,
                                                                   std::string* error) {
  auto fail = [error](const std::string& why) -> std::unique_ptr<AudioPlayer> {
    if (error) *error = why;
    return nullptr;
  };
  if (path.empty()) return fail("no file");
  auto impl = std::make_shared<Impl>();
  impl->path = path;
  impl->file = sf_open(path.c_str(), SFM_READ, &impl->info);
  if (!impl->file) return fail(std::string("cannot read ") + path + ": " + sf_strerror(nullptr));
  if (impl->info.channels < 1 || impl->info.channels > 2)
    return fail("only mono and stereo files play: " + path);
  if (impl->info.samplerate <= 0) return fail("no sample rate: " + path);
  impl->chunk.resize(static_cast<size_t>(kChunkFrames) * impl->info.channels);
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.players.push_back(impl);
  }
  return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(impl)));
}

bool AudioPlayer::prepareToPlay() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->openOutputLocked()) return false;
  ContextScope scope(impl_->context);
  if (scope.ok() && impl_->queue.empty()) impl_->fillLocked();
  return true;
}

bool AudioPlayer::play() {
  bool ok;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    ok = impl_->playLocked();
  }
  if (ok && registry().automatic) Streamer::ensureRunning();
  return ok;
}

void AudioPlayer::pause() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->state != Impl::State::Playing) return;
  ContextScope scope(impl_->context);
  alSourcePause(impl_->source);
  impl_->state = Impl::State::Paused;
}

void AudioPlayer::stop() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->state == Impl::State::Stopped || !impl_->context) return;
  sf_count_t frame = impl_->currentFrameLocked();
  ContextScope scope(impl_->context);
  impl_->flushLocked(frame);
  impl_->state = Impl::State::Stopped;
}

bool AudioPlayer::isPlaying() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->state == Impl::State::Playing;
}

double AudioPlayer::currentTime() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return static_cast<double>(impl_->currentFrameLocked()) / impl_->info.samplerate;
}

void AudioPlayer::setCurrentTime(double seconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& p = *impl_;
  if (!(seconds > 0.0)) seconds = 0.0;
  sf_count_t frame =
      std::min<sf_count_t>(static_cast<sf_count_t>(seconds * p.info.samplerate), p.info.frames);
  if (p.state == Impl::State::Stopped || !p.context) {
    p.seekLocked(frame);
    return;
  }
  ContextScope scope(p.context);
  bool wasPlaying = p.state == Impl::State::Playing;
  p.flushLocked(frame);
  // A paused player stays paused with nothing queued; play refills it from here.
  p.state = Impl::State::Paused;
  if (wasPlaying) {
    p.fillLocked();
    alSourcePlay(p.source);
    p.state = Impl::State::Playing;
  }
}

double AudioPlayer::duration() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return static_cast<double>(impl_->info.frames) / impl_->info.samplerate;
}

float AudioPlayer::volume() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->volume;
}

void AudioPlayer::setVolume(float volume) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (std::isnan(volume)) volume = 1.0f;
  impl_->volume = std::clamp(volume, 0.0f, 1.0f);
  if (!impl_->context) return;
  ContextScope scope(impl_->context);
  alSourcef(impl_->source, AL_GAIN, impl_->volume);
}

long AudioPlayer::numberOfLoops() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->numberOfLoops;
}

void AudioPlayer::setNumberOfLoops(long loops) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->numberOfLoops = loops < 0 ? -1 : loops;
}

void AudioPlayer::setDelegate(AudioPlayerDelegate* delegate) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->delegate = delegate;
}

AudioPlayerDelegate* AudioPlayer::delegate() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->delegate;
}

const std::string& AudioPlayer::path() const {
  return impl_->path;
}

void AudioPlayer::setAutomaticStreaming(bool automatic) {
  registry().automatic = automatic;
}

void AudioPlayer::serviceAll() {
  // Kept from one pass to the next (the streamer makes a hundred a second), emptied after each so that it
  // holds no player alive.
  thread_local std::vector<std::shared_ptr<Impl>> live;
  livePlayers(live);
  for (auto& impl : live) {
    bool finished;
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      finished = impl->serviceLocked();
    }
    if (finished) postFinished(impl);
  }
  live.clear();
}

void AudioPlayer::interruptAll(bool begin) {
  std::vector<std::shared_ptr<Impl>> live;
  livePlayers(live);
  for (auto& impl : live) {
    std::weak_ptr<Impl> weak = impl;
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      if (begin) {
        if (impl->state != Impl::State::Playing) continue;
        ContextScope scope(impl->context);
        alSourcePause(impl->source);
        impl->state = Impl::State::Paused;
        impl->interrupted = true;
      } else {
        if (!impl->interrupted) continue;
        impl->interrupted = false;
      }
    }
    RunLoop::main().post([weak, begin] {
      auto p = weak.lock();
      if (!p) return;
      AudioPlayer* owner;
      AudioPlayerDelegate* delegate;
      {
        std::lock_guard<std::mutex> lock(p->mutex);
        owner = p->owner;
        delegate = p->delegate;
      }
      if (!owner || !delegate) return;
      if (begin)
        delegate->audioPlayerBeginInterruption(owner);
      else
        delegate->audioPlayerEndInterruption(owner);
    });
  }
}

}  // namespace ioskit
