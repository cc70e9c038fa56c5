#include "mirelo/render/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ioskit/Bitmap.h"
#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/ImagePrefetch.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Texture2D.h"
#include "tests/support/GLFixture.h"
#include "tests/support/RecordingScriptEngine.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace mirelo {
namespace {

Scheduler*& testScheduler() {
  static Scheduler* scheduler = nullptr;
  return scheduler;
}

// A bundle of our own in a temporary folder, the file service pointed at it, and a scheduler for the
// asynchronous delivery.
class TextureCacheTest : public test::GLFixture {
 protected:
  TextureCacheTest() : bundleEnv_("IOSKIT_BUNDLE", root_.file("bundle")) {}

  void SetUp() override {
    GLFixture::SetUp();
    root_.write("bundle/.keep", "");
    FileUtils::destroyInstance();
    // Textures read the GL's limits from the configuration.
    Configuration::getInstance()->gatherGLInfo();
    testScheduler() = new Scheduler();
    RenderHooks hooks;
    hooks.scheduler = [] { return testScheduler(); };
    hooks_ = std::make_unique<ScopedRenderHooks>(hooks);
    setLogForwarder([](const char*) {});
    cache_ = new TextureCache();
  }
  void TearDown() override {
    cache_->stopLoader();
    cache_->release();
    testScheduler()->release();
    testScheduler() = nullptr;
    hooks_.reset();
    setLogForwarder(nullptr);
    FileUtils::destroyInstance();
    GLFixture::TearDown();
  }

  // Writes a PNG of the size, filled with one colour, into the bundle; returns its full path.
  std::string writePng(const std::string& name, int width, int height) {
    ioskit::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, {200, 100, 50, 255});
    std::string path = root_.file("bundle/" + name);
    root_.write("bundle/" + name, "");
    EXPECT_TRUE(bitmap.writePNG(path));
    return path;
  }

  // Runs frames until the condition holds (the loader works on its own thread); false after 10 s.
  template <class Condition>
  bool runFramesUntil(Condition done) {
    for (int i = 0; i < 10000 && !done(); ++i) {
      testScheduler()->update(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  support::TempFolder root_;
  support::ScopedEnv bundleEnv_;
  std::unique_ptr<ScopedRenderHooks> hooks_;
  TextureCache* cache_ = nullptr;
};

TEST_F(TextureCacheTest, DecodesEachResolvedPathOnce) {
  const std::string full = writePng("a.png", 2, 1);
  Texture2D* first = cache_->addImage("a.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getPixelsWide(), 2);

  // The file changes on disk; any name resolving to it still gets the texture made the first time.
  writePng("a.png", 4, 4);
  EXPECT_EQ(cache_->addImage(full), first);
  EXPECT_EQ(cache_->addImage("a.png"), first);
  EXPECT_EQ(first->getPixelsWide(), 2);
  EXPECT_EQ(cache_->getTextureCount(), 1u);
  EXPECT_EQ(cache_->getTexture("a.png"), first);
  EXPECT_EQ(cache_->getTexture(full), first);

  // Once removed, the file is decoded again.
  cache_->removeTextureForKey("a.png");
  EXPECT_EQ(cache_->getTexture(full), nullptr);
  Texture2D* second = cache_->addImage("a.png");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getPixelsWide(), 4);
}

TEST_F(TextureCacheTest, MissingBrokenAndUnusableFilesGiveNullAndAreNotCached) {
  root_.write("bundle/broken.png", "\x89PNG\r\n\x1a\nnot really a png at all");
  root_.write("bundle/text.png", "hello");
  writePng("big.png", 8, 4);

  EXPECT_EQ(cache_->addImage("missing.png"), nullptr);
  EXPECT_EQ(cache_->addImage(""), nullptr);
  EXPECT_EQ(cache_->addImage("broken.png"), nullptr);
  EXPECT_EQ(cache_->addImage("text.png"), nullptr);
  {
    // Decodes, but is wider than the GL allows: the texture cannot be made.
    RenderHooks small = renderHooks();
    small.maxTextureSize = [] { return 4; };
    ScopedRenderHooks scope(small);
    EXPECT_EQ(cache_->addImage("big.png"), nullptr);
  }
  EXPECT_EQ(cache_->getTextureCount(), 0u);
  EXPECT_EQ(cache_->getTexture("big.png"), nullptr);
  // Nothing failed stays behind to be handed out later: with the limit back, the file loads.
  Texture2D* big = cache_->addImage("big.png");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->getPixelsWide(), 8);
}

// Pictures decoded ahead of the launch: each is handed out once, to whoever asks first (waiting for its
// decoding), and the cache takes it instead of reading the file again.
TEST_F(TextureCacheTest, PrefetchedPicturesAreTakenOnceAndTheCacheUsesThem) {
  const std::string a = writePng("a.png", 2, 1);
  const std::string b = writePng("b.png", 3, 1);
  root_.write("bundle/broken.png", "\x89PNG\r\n\x1a\nnot really a png at all");
  // Decoded in the order given: once a.png is taken, b.png has been read, and it can change on disk below.
  ImagePrefetch::start({"b.png", "a.png", "broken.png", "missing.png"});
  // A second list while the first still holds pictures is ignored.
  ImagePrefetch::start({"b.png"});

  Image* image = ImagePrefetch::take(a);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 2);
  image->release();
  EXPECT_EQ(ImagePrefetch::take(a), nullptr);
  // What did not decode, was never found or never listed is not there: the caller decodes it itself.
  EXPECT_EQ(ImagePrefetch::take(root_.file("bundle/broken.png")), nullptr);
  EXPECT_EQ(ImagePrefetch::take(root_.file("bundle/missing.png")), nullptr);
  EXPECT_EQ(ImagePrefetch::take(root_.file("bundle/other.png")), nullptr);

  // The file changes on disk after it was prefetched: the texture shows the prefetched picture, which the
  // cache has taken.
  writePng("b.png", 5, 5);
  Texture2D* texture = cache_->addImage("b.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 3);
  EXPECT_EQ(ImagePrefetch::take(b), nullptr);
  ImagePrefetch::finish();
}

TEST_F(TextureCacheTest, FinishingAPrefetchDropsWhatWasNotTakenAndAllowsANewOne) {
  const std::string a = writePng("a.png", 2, 1);
  ImagePrefetch::start({"a.png"});
  ImagePrefetch::finish();
  EXPECT_EQ(ImagePrefetch::take(a), nullptr);
  // The cache then reads the file itself.
  writePng("a.png", 4, 1);
  Texture2D* texture = cache_->addImage("a.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 4);

  ImagePrefetch::start({"a.png"});
  Image* image = ImagePrefetch::take(a);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 4);
  image->release();
  ImagePrefetch::finish();
}

// A script binding, when one is installed, hears of every object's deletion, and it lives on the main
// thread. This one records where each deletion happened, under a lock, since a deletion on another thread
// is just what it is there to catch.
class DeletionThreadsEngine : public test::RecordingScriptEngine {
 public:
  DeletionThreadsEngine() : RecordingScriptEngine(2) {}  // the kind that is told of every deletion
  void dropObject(Ref*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread::id> threads_;
};

// The read-ahead and the loader decode on threads of their own; a picture that does not decode there is
// still released on the main thread, where the deletion's script hook may run.
TEST_F(TextureCacheTest, PicturesThatDoNotDecodeInTheBackgroundAreReleasedOnTheMainThread) {
  root_.write("bundle/broken.png", "\x89PNG\r\n\x1a\nnot really a png at all");
  auto* engine = new DeletionThreadsEngine();
  test::ScopedScriptEngine installed(engine);

  ImagePrefetch::start({"broken.png"});
  EXPECT_EQ(ImagePrefetch::take(root_.file("bundle/broken.png")), nullptr);
  ImagePrefetch::finish();
  const size_t afterPrefetch = engine->threads().size();
  EXPECT_GE(afterPrefetch, 1u);

  bool delivered = false;
  cache_->addImageAsync("broken.png", [&](Texture2D* texture) {
    EXPECT_EQ(texture, nullptr);
    delivered = true;
  });
  ASSERT_TRUE(runFramesUntil([&] { return delivered; }));
  const std::vector<std::thread::id> threads = engine->threads();
  EXPECT_GT(threads.size(), afterPrefetch);
  for (const std::thread::id& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(TextureCacheTest, KeyedImagesKeepTheFirstTexture) {
  Image* a = new Image();
  Image* b = new Image();
  ASSERT_TRUE(a->initWithResolvedFile(writePng("a.png", 2, 2)));
  ASSERT_TRUE(b->initWithResolvedFile(writePng("b.png", 4, 4)));
  Texture2D* keyed = cache_->addImageWithKey(a, "/mr_2x2_white_image");
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(cache_->addImageWithKey(b, "/mr_2x2_white_image"), keyed);
  EXPECT_EQ(keyed->getPixelsWide(), 2);
  EXPECT_EQ(keyed->getReferenceCount(), 1u);
  EXPECT_EQ(cache_->addImageWithKey(nullptr, "/other"), nullptr);
  a->release();
  b->release();

  EXPECT_EQ(cache_->getDescription(), "<TextureCache | Number of textures = 1>");
  EXPECT_EQ(cache_->describeTextures(),
            "\"/mr_2x2_white_image\" rc=1 id=" + std::to_string(keyed->getName()) +
                " 2 x 2 @ 32 bpp => 0 KB\n"
                "TextureCache dumpDebugInfo: 1 textures, for 0 KB (0.00 MB)\n");
  cache_->removeAll();
  EXPECT_EQ(cache_->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsynchronousRequestsAreDeliveredOnePerFrame) {
  writePng("a.png", 2, 2);
  std::vector<Texture2D*> got;
  int calls = 0;
  auto record = [&](Texture2D* texture) {
    got.push_back(texture);
    ++calls;
  };
  cache_->addImageAsync("a.png", record);
  cache_->addImageAsync("a.png", record);
  cache_->addImageAsync("missing.png", record);

  // Let the loader finish all three before the first frame, so that one frame could deliver them all.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  testScheduler()->update(1.0f / 60);
  EXPECT_LE(calls, 1);
  ASSERT_TRUE(runFramesUntil([&] { return calls == 3; }));
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[1], got[0]);
  EXPECT_EQ(got[2], nullptr);
  EXPECT_EQ(cache_->getTextureCount(), 1u);

  // Cached now: answered at once, without a frame.
  Texture2D* again = nullptr;
  cache_->addImageAsync("a.png", [&](Texture2D* texture) { again = texture; });
  EXPECT_EQ(again, got[0]);
}

TEST_F(TextureCacheTest, CancelledCallbacksAreNotCalled) {
  writePng("a.png", 2, 2);
  writePng("b.png", 2, 2);
  bool calledA = false, calledB = false;
  cache_->addImageAsync("a.png", [&](Texture2D*) { calledA = true; });
  cache_->addImageAsync("b.png", [&](Texture2D*) { calledB = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  cache_->cancelAsyncCallback("a.png");
  ASSERT_TRUE(runFramesUntil([&] { return calledB; }));
  EXPECT_FALSE(calledA);
  // The texture itself was still made and cached.
  EXPECT_NE(cache_->getTexture("a.png"), nullptr);
}

// A quit that arrives while the loader is between its queue check and its wait must still wake it; the
// join would hang otherwise. Many short lives make that window likely to be hit.
TEST_F(TextureCacheTest, StoppingTheLoaderNeverHangs) {
  writePng("a.png", 1, 1);
  for (int i = 0; i < 100; ++i) {
    TextureCache* cache = new TextureCache();
    cache->addImageAsync("a.png", nullptr);
    if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(100));
    cache->stopLoader();
    cache->release();  // also takes its delivery off the scheduler
  }
  testScheduler()->update(1.0f / 60);
  TextureCache* idle = new TextureCache();
  idle->stopLoader();  // no thread: nothing to join
  idle->release();
  SUCCEED();
}

}  // namespace
}  // namespace mirelo
