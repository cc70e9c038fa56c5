// Batching and ordering rules of the renderer, seen through the recording GL table (no context).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/CustomCommand.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/GroupCommand.h"
#include "mirelo/render/QuadCommand.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/TrianglesCommand.h"
#include "tests/support/RecordingGL.h"

namespace mirelo {
namespace {

using test::RecordingGL;

// A quad command whose material id the test chooses.
class TestQuad : public QuadCommand {
 public:
  TestQuad(uint32_t materialId, GLuint texture, int64_t count, std::vector<TexturedQuad>& storage,
           float globalOrder = 0) {
    if (storage.size() < static_cast<size_t>(count)) storage.resize(static_cast<size_t>(count));
    init(globalOrder, texture, nullptr, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, storage.data(), count,
         Mat4(), 0);
    materialID_ = materialId;
  }
};

// The index counts of the glDrawElements calls, in order.
std::vector<int> drawCounts(const RecordingGL& recording) {
  std::vector<int> counts;
  for (const std::string& call : recording.calls()) {
    if (call.rfind("glDrawElements(", 0) != 0) continue;
    const size_t comma = call.find(", ");
    counts.push_back(std::stoi(call.substr(comma + 2)));
  }
  return counts;
}

class RendererBatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLStateCache::invalidate();
    renderer_.initGLView();
    recording_.clear();
  }

  RecordingGL recording_;
  Renderer renderer_;
  std::vector<TexturedQuad> quads_;
};

struct BatchCase {
  const char* name;
  // Each step: a material id for a quad of one quad, or -1 for a custom command.
  std::vector<int> steps;
  std::vector<int> expectedDraws;
};

TEST_F(RendererBatchingTest, MergesRunsOfOneMaterialOnly) {
  const BatchCase cases[] = {
      {"same material: one draw", {5, 5}, {12}},
      {"id 0 between two of id 5: three draws", {5, 0, 5}, {6, 6, 6}},
      {"id 0 never merges, even with id 0", {0, 0}, {6, 6}},
      {"a custom command between two of one material: two draws", {5, -1, 5}, {6, 6}},
      {"different ids: one draw each", {5, 6, 5}, {6, 6, 6}},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<RenderCommand>> commands;
    for (int step : c.steps) {
      if (step < 0) {
        commands.push_back(std::make_unique<CustomCommand>());
      } else {
        commands.push_back(std::make_unique<TestQuad>(static_cast<uint32_t>(step), 3, 1, quads_));
      }
      renderer_.addCommand(commands.back().get());
    }
    recording_.clear();
    renderer_.clearDrawStats();
    renderer_.render();
    EXPECT_EQ(drawCounts(recording_), c.expectedDraws);
    int total = 0;
    for (int count : c.expectedDraws) total += count;
    EXPECT_EQ(renderer_.getDrawnBatches(), static_cast<int64_t>(c.expectedDraws.size()));
    EXPECT_EQ(renderer_.getDrawnVertices(), total);
  }
}

TEST_F(RendererBatchingTest, OneQuadPastTheLimitDrawsThePendingQuadsFirst) {
  TestQuad full(5, 3, Renderer::MAX_QUADS, quads_);
  std::vector<TexturedQuad> one(1);
  TestQuad extra(5, 3, 1, one);
  renderer_.addCommand(&full);
  renderer_.addCommand(&extra);
  renderer_.render();
  EXPECT_EQ(drawCounts(recording_), (std::vector<int>{Renderer::MAX_QUADS * 6, 6}));
}

// Quads go up into vertex buffers whose storage only grows: a frame like the one before gives the driver no
// new storage (an orphaned buffer is freed and allocated again at every draw), and the batches of one frame
// each have a buffer of their own, so that none is written while a draw of the frame may still read it.
TEST_F(RendererBatchingTest, QuadsGoIntoBuffersWhoseStorageOnlyGrows) {
  quads_.resize(300);
  std::set<std::string> arrayBuffers;  // bound in the last frame
  auto frame = [&](const std::vector<int64_t>& batches) {
    renderer_.clear();
    std::vector<std::unique_ptr<RenderCommand>> commands;
    for (int64_t count : batches) {
      if (!commands.empty()) commands.push_back(std::make_unique<CustomCommand>());
      commands.push_back(std::make_unique<TestQuad>(5, 3, count, quads_));
    }
    for (auto& command : commands) renderer_.addCommand(command.get());
    recording_.clear();
    renderer_.render();
    const std::string bind = "glBindBuffer(" + std::to_string(GL_ARRAY_BUFFER) + ", ";
    arrayBuffers.clear();
    for (const std::string& call : recording_.calls()) {
      if (call.rfind(bind, 0) == 0 && call != bind + "0)") arrayBuffers.insert(call);
    }
    return recording_.count("glBufferData(" + std::to_string(GL_ARRAY_BUFFER));
  };
  const std::string upload100 =
      RecordingGL::call("glBufferSubData", GL_ARRAY_BUFFER, 0, 100 * 96, quads_.data());

  EXPECT_EQ(frame({100}), 1u);
  EXPECT_EQ(frame({100}), 0u);
  EXPECT_EQ(recording_.count(upload100), 1u);
  EXPECT_EQ(frame({100, 100}), 1u);  // the second batch's buffer gets its storage
  EXPECT_EQ(arrayBuffers.size(), 2u);
  EXPECT_EQ(frame({100, 100}), 0u);
  EXPECT_EQ(recording_.count(upload100), 2u);
  EXPECT_EQ(frame({300}), 1u);
  EXPECT_EQ(frame({300}), 0u);
  // However many batches a frame has: the buffers past those made with the renderer are kept after it.
  const std::vector<int64_t> twelve(12, 100);
  EXPECT_EQ(frame(twelve), 10u);
  EXPECT_EQ(arrayBuffers.size(), 12u);
  EXPECT_EQ(frame(twelve), 0u);
  EXPECT_EQ(recording_.count("glGenBuffers("), 0u);
  EXPECT_EQ(arrayBuffers.size(), 12u);
}

TEST_F(RendererBatchingTest, CommandsLargerThanTheBuffersAreRefusedWithALogLine) {
  std::vector<std::string> lines;
  static std::vector<std::string>* sink = nullptr;
  sink = &lines;
  setLogForwarder([](const char* line) { sink->push_back(line); });

  TestQuad tooMany(5, 3, Renderer::MAX_QUADS + 1, quads_);
  std::vector<TexturedVertex> vertices(Renderer::VBO_SIZE + 1);
  std::vector<uint16_t> indices(3);
  TrianglesCommand tooBig;
  tooBig.init(0, 3, nullptr, BlendFunc{}, {vertices.data(), indices.data(), Renderer::VBO_SIZE + 1, 3},
              Mat4(), 0);
  std::vector<TexturedQuad> one(1);
  TestQuad fine(5, 3, 1, one);
  renderer_.addCommand(&tooMany);
  renderer_.addCommand(&tooBig);
  renderer_.addCommand(&fine);
  renderer_.render();
  setLogForwarder(nullptr);

  EXPECT_EQ(drawCounts(recording_), (std::vector<int>{6}));
  EXPECT_EQ(lines.size(), 2u);
}

// After a quad drawn on its own (skip batching), a custom command that binds another texture, and a quad of
// the first quad's material: the second quad must bind its own texture again.
TEST_F(RendererBatchingTest, QuadAfterACustomCommandReappliesItsMaterial) {
  std::vector<TexturedQuad> a(1);
  std::vector<TexturedQuad> b(1);
  TestQuad first(5, 7, 1, a);
  first.setSkipBatching(true);
  CustomCommand custom;
  custom.func = [] { GLStateCache::bindTexture(9); };
  TestQuad second(5, 7, 1, b);
  renderer_.addCommand(&first);
  renderer_.addCommand(&custom);
  renderer_.addCommand(&second);
  renderer_.render();

  const std::string bind7 = RecordingGL::call("glBindTexture", GL_TEXTURE_2D, 7);
  const std::string bind9 = RecordingGL::call("glBindTexture", GL_TEXTURE_2D, 9);
  std::vector<std::string> binds;
  for (const std::string& call : recording_.calls()) {
    if (call == bind7 || call == bind9) binds.push_back(call);
  }
  EXPECT_EQ(binds, (std::vector<std::string>{bind7, bind9, bind7}));
  EXPECT_EQ(drawCounts(recording_), (std::vector<int>{6, 6}));
}

TEST_F(RendererBatchingTest, RenderBeforeTheGLViewDrawsNothingAndForgetsTheCommands) {
  Renderer fresh;
  std::vector<TexturedQuad> one(1);
  TestQuad quad(5, 3, 1, one);
  fresh.addCommand(&quad);
  fresh.render();
  EXPECT_TRUE(drawCounts(recording_).empty());
  // The queue was emptied: once initialised, the next render has nothing of the last frame.
  fresh.initGLView();
  recording_.clear();
  fresh.render();
  EXPECT_TRUE(drawCounts(recording_).empty());
}

TEST_F(RendererBatchingTest, TrianglesBatchLikeQuadsAndReindexAfterEarlierCommands) {
  std::vector<TexturedVertex> vertices(3);
  const uint16_t indices[3] = {0, 1, 2};
  TrianglesCommand first;
  TrianglesCommand second;
  first.init(0, 3, nullptr, BlendFunc{}, {vertices.data(), indices, 3, 3}, Mat4(), 0);
  second.init(0, 3, nullptr, BlendFunc{}, {vertices.data(), indices, 3, 3}, Mat4(), 0);
  ASSERT_NE(first.getMaterialID(), 0u);
  ASSERT_EQ(first.getMaterialID(), second.getMaterialID());
  renderer_.addCommand(&first);
  renderer_.addCommand(&second);
  renderer_.render();
  EXPECT_EQ(drawCounts(recording_), (std::vector<int>{6}));
}

// --- order ---

class RenderOrderTest : public RendererBatchingTest {
 protected:
  CustomCommand* add(const std::string& name, float globalOrder, bool is3D = false, bool transparent = true,
                     float depth = 0) {
    auto command = std::make_unique<OrderedCommand>();
    command->initGlobalOrder(globalOrder);
    command->set3D(is3D);
    command->setTransparent(transparent);
    command->setDepthForTest(depth);
    command->func = [this, name] { drawn_.push_back(name); };
    commands_.push_back(std::move(command));
    renderer_.addCommand(commands_.back().get());
    return commands_.back().get();
  }

  class OrderedCommand : public CustomCommand {
   public:
    void setDepthForTest(float depth) { depth_ = depth; }
  };

  std::vector<std::unique_ptr<CustomCommand>> commands_;
  std::vector<std::string> drawn_;
};

TEST_F(RenderOrderTest, GroupsDrawNegativeThen3DThenZeroThenPositive) {
  add("pos1", 1);
  add("zeroA", 0);
  add("neg", -1);
  add("transparentNear", 0, true, true, 5);
  add("opaque", 0, true, false);
  add("transparentFar", 0, true, true, 50);
  add("zeroB", 0);
  add("pos0.5", 0.5f);
  renderer_.render();
  EXPECT_EQ(drawn_, (std::vector<std::string>{"neg", "opaque", "transparentFar", "transparentNear", "zeroA",
                                              "zeroB", "pos0.5", "pos1"}));
}

TEST_F(RenderOrderTest, GroupCommandDrawsItsQueueInPlace) {
  add("before", 0);
  GroupCommand group(&renderer_);
  group.init(0);
  renderer_.addCommand(&group);
  renderer_.pushGroup(group.getRenderQueueID());
  add("inner2", 2);
  add("inner1", 1);
  renderer_.popGroup();
  add("after", 0);
  renderer_.render();
  EXPECT_EQ(drawn_, (std::vector<std::string>{"before", "inner1", "inner2", "after"}));
}

TEST_F(RenderOrderTest, GroupIdsAreReusedLastInFirstOut) {
  int firstId = 0;
  {
    GroupCommand group(&renderer_);
    firstId = group.getRenderQueueID();
    EXPECT_GT(firstId, 0);
  }
  GroupCommand again(&renderer_);
  EXPECT_EQ(again.getRenderQueueID(), firstId);
  again.init(0);
  EXPECT_EQ(again.getRenderQueueID(), firstId);
}

// A callback may make render queues (a node it draws makes a group command), which moves the queues in
// memory; the walk of the queue it runs in goes on, and the groups after it are drawn.
TEST_F(RenderOrderTest, ACallbackThatMakesRenderQueuesDoesNotLoseTheQueueBeingWalked) {
  CustomCommand* maker = add("maker", 0);
  maker->func = [this] {
    drawn_.push_back("maker");
    for (int i = 0; i < 16; ++i) renderer_.createRenderQueue();
  };
  add("zero", 0);
  add("positive", 1);
  renderer_.render();
  EXPECT_EQ(drawn_, (std::vector<std::string>{"maker", "zero", "positive"}));
}

TEST_F(RenderOrderTest, UnbalancedPopKeepsTheBaseQueue) {
  renderer_.popGroup();
  add("still drawn", 0);
  renderer_.render();
  EXPECT_EQ(drawn_, (std::vector<std::string>{"still drawn"}));
}

}  // namespace
}  // namespace mirelo
