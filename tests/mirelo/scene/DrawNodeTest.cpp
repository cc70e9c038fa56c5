// The draw node: polygon geometry (fill fan and border), array growth, and what it draws on a real ES 2.0
// context.

#include "mirelo/scene/DrawNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Scene.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/mirelo/scene/SpriteTestSupport.h"

namespace mirelo {
namespace {

using test::SpriteGLTest;

class DrawNodeTest : public SpriteGLTest {};

// The square runs counter-clockwise from the origin, so its fan and border vertices can be given
// by hand.
const Vec2 kSquare[4] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
const ColorRGBAF kRed(1, 0, 0, 1);
const ColorRGBAF kBlue(0, 0, 1, 1);

Vec2 positionOf(const TexturedVertex2D& v) {
  return v.vertices;
}

// Counts: 4 vertices fill as a fan of 2 triangles, which is 6 vertices. An active border adds 2
// triangles per edge, 4 × 6 = 24, for 30 in all.
TEST_F(DrawNodeTest, PolygonVertexCountsFollowTheBorderSwitch) {
  struct Case {
    const char* name;
    float borderWidth;
    ColorRGBAF borderColor;
    int32_t added;
  };
  const Case cases[] = {
      {"fill only", 0, kBlue, 6},
      {"opaque border of width 1", 1, kBlue, 30},
      {"transparent border colour draws no border", 1, ColorRGBAF(0, 0, 1, 0), 6},
      {"negative width draws no border", -2, kBlue, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    node->addPolygon(kSquare, 4, kRed, c.borderWidth, c.borderColor);
    EXPECT_EQ(node->getTriangleVertexCount(), c.added);
  }
}

TEST_F(DrawNodeTest, FillIsAFanFromTheFirstVertexInTheFillColour) {
  DrawNode* node = DrawNode::create();
  node->addPolygon(kSquare, 4, ColorRGBAF(1, 0.5f, 0, 0.25f), 0, kBlue);
  const TexturedVertex2D* v = node->getTriangleVertices();
  const Vec2 expected[6] = {kSquare[0], kSquare[1], kSquare[2], kSquare[0], kSquare[2], kSquare[3]};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(positionOf(v[i]).equals(expected[i])) << i;
    // Each channel truncated from x 255.
    EXPECT_EQ(v[i].colors.r, 255);
    EXPECT_EQ(v[i].colors.g, 127);
    EXPECT_EQ(v[i].colors.b, 0);
    EXPECT_EQ(v[i].colors.a, 63);
    EXPECT_EQ(v[i].texCoords.u, 0.0f);
    EXPECT_EQ(v[i].texCoords.v, 0.0f);
  }
}

TEST_F(DrawNodeTest, BorderReachesTheWidthToEachSideWithOutwardAndInwardNormals) {
  DrawNode* node = DrawNode::create();
  node->addPolygon(kSquare, 4, kRed, 1, kBlue);
  // The first edge's two border triangles follow the six fill vertices.
  const TexturedVertex2D* v = node->getTriangleVertices() + 6;
  // At a square corner, a width of 1 moves the point by 1 along each axis: the outer edge runs
  // from (-1, -1) to (11, -1) and the inner edge from (1, 1) to (9, 1).
  const Vec2 expected[6] = {Vec2(-1, -1), Vec2(11, -1), Vec2(9, 1), Vec2(-1, -1), Vec2(1, 1), Vec2(9, 1)};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[i].vertices.x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(v[i].vertices.y, expected[i].y, 1e-5) << i;
    // Points on y = -1 carry (0, -1), those on y = 1 carry (0, 1).
    EXPECT_EQ(v[i].texCoords.u, 0.0f) << i;
    EXPECT_EQ(v[i].texCoords.v, expected[i].y < 0 ? -1.0f : 1.0f) << i;
    EXPECT_EQ(v[i].colors.b, 255);
  }
}

TEST_F(DrawNodeTest, CapacityGrowsByTheLargerOfItselfAndTheRequest) {
  DrawNode* node = DrawNode::create();
  // Trace: the 600 vertices needed exceed the 512 there, so the array grows by max(512, 600) =
  // 600, to 1112.
  EXPECT_EQ(node->getTriangleCapacity(), 512);
  // 202 vertices give a fan of 200 triangles: 600 vertices.
  std::vector<Vec2> ring;
  // The y values only vary the points; the count of 202 alone sets the size of the fan.
  for (int i = 0; i < 202; ++i) ring.emplace_back(static_cast<float>(i), static_cast<float>(i * i % 7));
  node->addPolygon(ring.data(), static_cast<int32_t>(ring.size()), kRed, 0, kRed);
  EXPECT_EQ(node->getTriangleVertexCount(), 600);
  EXPECT_EQ(node->getTriangleCapacity(), 1112);
  // What was there before a growth is kept.
  node->addPolygon(kSquare, 4, kBlue, 0, kBlue);
  ASSERT_EQ(node->getTriangleVertexCount(), 606);
  EXPECT_TRUE(node->getTriangleVertices()[0].vertices.equals(ring[0]));
  // Vertex 605 is the last vertex of the blue square placed after the ring.
  EXPECT_EQ(node->getTriangleVertices()[605].colors.b, 255);
}

TEST_F(DrawNodeTest, PolygonsWithoutAreaAreRefusedWithALogLine) {
  testing::LogCapture log;
  DrawNode* node = DrawNode::create();
  // Too few vertices, a null array and a negative count are each refused, and nothing is appended.
  node->addPolygon(kSquare, 2, kRed, 1, kBlue);
  node->addPolygon(nullptr, 4, kRed, 0, kBlue);
  node->addPolygon(kSquare, -5, kRed, 0, kBlue);
  EXPECT_EQ(node->getTriangleVertexCount(), 0);
  EXPECT_TRUE(log.contains("at least 3 vertices"));
}

TEST_F(DrawNodeTest, DrawsItsPolygonsAndNothingOnceCleared) {
  auto* scene = Scene::create();
  DrawNode* node = DrawNode::create();
  const Vec2 quad[4] = {Vec2(0, 0), Vec2(20, 0), Vec2(20, 10), Vec2(0, 10)};
  node->addPolygon(quad, 4, kRed, 0, kRed);
  node->setPosition(Vec2(8, 4));
  node->setScale(2);
  scene->addChild(node);

  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->clearDrawStats();
  render(scene);
  EXPECT_EQ(renderer->getDrawnBatches(), 1);
  // One polygon gives one batch of 6 fan vertices.
  EXPECT_EQ(renderer->getDrawnVertices(), 6);
  // Node space through the node's transform: (8, 4) to (48, 24).
  EXPECT_TRUE(regionNear(8, 4, 40, 20, {255, 0, 0, 255}));
  // These pixels sit just left of, just right of and just above the filled pixels 8 to 47 by 4 to
  // 23, so they must show the grey background.
  EXPECT_TRUE(pixelNear(7, 10, {64, 64, 64, 255}));
  EXPECT_TRUE(pixelNear(48, 10, {64, 64, 64, 255}));
  EXPECT_TRUE(pixelNear(20, 24, {64, 64, 64, 255}));

  node->clear();
  renderer->clearDrawStats();
  render(scene);
  EXPECT_EQ(renderer->getDrawnBatches(), 0);
  EXPECT_TRUE(pixelNear(20, 10, {64, 64, 64, 255}));

  // A polygon added after a clear draws from the start of the array again.
  const Vec2 small[3] = {Vec2(0, 0), Vec2(4, 0), Vec2(0, 4)};
  // Scaled by 2 and moved by (8, 4), the triangle covers (8, 4), (16, 4) and (8, 12). Pixel (9, 5)
  // falls inside it, while (30, 10), which was inside the old quad, now shows background.
  node->addPolygon(small, 3, kBlue, 0, kBlue);
  render(scene);
  EXPECT_TRUE(pixelNear(9, 5, {0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(30, 10, {64, 64, 64, 255}));
}

}  // namespace
}  // namespace mirelo
