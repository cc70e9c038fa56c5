// The sprite batch node: descendant i has atlas index i (and atlas quad i is its quad) through adds,
// removes and reorders; the atlas grows by a third; a batch draws the picture its sprites draw alone.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteBatchNode.h"
#include "tests/mirelo/scene/SpriteTestSupport.h"

namespace mirelo::test {
namespace {

// Fixture on the GL test base: each case sets texture_ before calling sprite(), and sprites_ keeps
// every sprite made by name so later steps can reach sprites already inside the batch.
class SpriteBatchNodeTest : public SpriteGLTest {
 public:
  // A sprite of the batch's texture, told apart by its rectangle.
  Sprite* sprite(const std::string& name) {
    // The rectangle's x is the count of sprites made so far, so each sprite gets its own 1 x 1
    // rectangle (the third made sits at x 2) and so its own texture coordinates, which is what
    // lets atlasOrder tell quads apart.
    Sprite* s = Sprite::createFromTextureRect(texture_, Rect(static_cast<float>(sprites_.size()), 0, 1, 1));
    s->setName(name);
    // Making a second sprite under a name already used replaces the map entry.
    sprites_[name] = s;
    return s;
  }
  // at() throws std::out_of_range for a name that sprite() never made.
  Sprite* operator[](const std::string& name) { return sprites_.at(name); }

  // The names of the descendants in atlas order, after checking the invariant for each of them.
  std::vector<std::string> atlasOrder(SpriteBatchNode* batch) {
    // Sorting first and updating each direct child's transform means the descendant list, atlas
    // indices and quads are read after the last add, remove or reorder.
    batch->sortAllChildren();
    for (Node* child : batch->getChildren()) child->updateTransform();
    std::vector<std::string> names;
    const auto& descendants = batch->getDescendants();
    // One quad per descendant: a quad left behind by a removed sprite, or a sprite with no quad,
    // makes the counts differ.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), static_cast<int64_t>(descendants.size()));
    for (size_t i = 0; i < descendants.size(); ++i) {
      Sprite* s = descendants[i];
      names.push_back(s->getName());
      EXPECT_EQ(s->getAtlasIndex(), static_cast<int64_t>(i)) << s->getName();
      EXPECT_EQ(s->getBatchNode(), batch) << s->getName();
      EXPECT_EQ(s->getTextureAtlas(), batch->getTextureAtlas()) << s->getName();
      // Slot i of the atlas is compared with sprite i's own quad; u differs between sprites
      // because their rectangles differ in x, so a quad in the wrong slot fails here even when the
      // index check passes.
      const TexturedQuad& inAtlas = batch->getTextureAtlas()->getQuads()[i];
      EXPECT_FLOAT_EQ(inAtlas.tl.texCoords.u, s->getQuad().tl.texCoords.u) << s->getName();
      EXPECT_FLOAT_EQ(inAtlas.bl.vertices.x, s->getQuad().bl.vertices.x) << s->getName();
    }
    return names;
  }

  // Null until a test makes its texture; sprite() reads it, so it must be set first.
  Texture2D* texture_ = nullptr;
  std::map<std::string, Sprite*> sprites_;
};

// One row: a label for the trace, steps run against a fresh batch, and the names atlasOrder must
// return afterwards.
struct Sequence {
  const char* label;
  std::function<void(SpriteBatchNodeTest&, SpriteBatchNode*)> steps;
  std::vector<std::string> order;
};

TEST_F(SpriteBatchNodeTest, DescendantIHasAtlasIndexIThroughAddRemoveAndReorder) {
  using T = SpriteBatchNodeTest;
  const std::vector<Sequence> rows = {
      {"added in order, one below",
       [](T& t, SpriteBatchNode* b) {
         b->addChild(t.sprite("a"), 0);
         b->addChild(t.sprite("b"), 0);
         // Equal z keeps the order of adding (a before b), and z -1 puts c ahead of both: c, a, b.
         b->addChild(t.sprite("c"), -1);
       },
       {"c", "a", "b"}},
      {"children below and above their parent",
       [](T& t, SpriteBatchNode* b) {
         Sprite* a = t.sprite("a");
         a->addChild(t.sprite("a1"), -1);
         a->addChild(t.sprite("a2"), 1);
         // The children are added before their parent joins the batch, so adding a must bring its
         // whole subtree into the atlas: a1 (z -1) before a, a2 (z 1) after.
         b->addChild(a, 0);
       },
       {"a1", "a", "a2"}},
      {"children added to a sprite already in the batch",
       [](T& t, SpriteBatchNode* b) {
         b->addChild(t.sprite("a"), 0);
         b->addChild(t.sprite("b"), 1);
         // Calling atlasOrder here puts a and b in the atlas before a gets children, and runs its
         // checks at this middle point too.
         t.atlasOrder(b);
         t["a"]->addChild(t.sprite("a1"), 2);
         // a0 at z -2 lands before a and a1 at z 2 after it, but both stay ahead of b because a's
         // subtree comes before its next sibling.
         t["a"]->addChild(t.sprite("a0"), -2);
       },
       {"a0", "a", "a1", "b"}},
      {"children added two levels down, below and above their parent",
       [](T& t, SpriteBatchNode* b) {
         Sprite* s = t.sprite("s");
         s->addChild(t.sprite("c1"), 0);
         b->addChild(s, 0);
         t.atlasOrder(b);
         t["c1"]->addChild(t.sprite("g1"), 1);
         // c1 sits at z 0 under s, so it follows s; g2 (z -1) comes between s and c1, and g1 (z 1)
         // after c1.
         t["c1"]->addChild(t.sprite("g2"), -1);
       },
       {"s", "g2", "c1", "g1"}},
      {"a middle sprite removed",
       [](T& t, SpriteBatchNode* b) {
         for (const char* n : {"a", "b", "c"}) b->addChild(t.sprite(n), 0);
         t.atlasOrder(b);
         // Removing b shifts c from index 2 down to 1.
         b->removeChild(t["b"], true);
       },
       {"a", "c"}},
      {"a sprite with a child removed from the middle: two quads go",
       [](T& t, SpriteBatchNode* b) {
         b->addChild(t.sprite("a"), 0);
         Sprite* m = t.sprite("m");
         m->addChild(t.sprite("m1"), 1);
         b->addChild(m, 1);
         b->addChild(t.sprite("z"), 2);
         b->addChild(t.sprite("zz"), 3);
         t.atlasOrder(b);
         // m takes m1 with it, so z and zz move down by two, from 3 and 4 to 1 and 2.
         b->removeChild(m, true);
       },
       {"a", "z", "zz"}},
      {"a child removed from a batched sprite",
       [](T& t, SpriteBatchNode* b) {
         Sprite* a = t.sprite("a");
         a->addChild(t.sprite("a1"), -1);
         a->addChild(t.sprite("a2"), 1);
         b->addChild(a, 0);
         b->addChild(t.sprite("b"), 1);
         t.atlasOrder(b);
         // a1 was at index 0 below a; once it goes, a, a2 and b each move down one.
         a->removeChild(t["a1"], true);
       },
       {"a", "a2", "b"}},
      {"reordered to the top",
       [](T& t, SpriteBatchNode* b) {
         for (const char* n : {"a", "b", "c"}) b->addChild(t.sprite(n), 0);
         t.atlasOrder(b);
         // z 5 lifts a above b and c, both at z 0.
         b->reorderChild(t["a"], 5);
       },
       {"b", "c", "a"}},
      {"a batched sprite's child reordered below it",
       [](T& t, SpriteBatchNode* b) {
         Sprite* a = t.sprite("a");
         a->addChild(t.sprite("a1"), 1);
         a->addChild(t.sprite("a2"), 2);
         b->addChild(a, 0);
         t.atlasOrder(b);
         // a2 goes from z 2 above a to z -1 below it, and so ahead of a1 at z 1.
         a->reorderChild(t["a2"], -1);
       },
       {"a2", "a", "a1"}},
      {"everything removed, then one added",
       [](T& t, SpriteBatchNode* b) {
         Sprite* a = t.sprite("a");
         a->addChild(t.sprite("a1"), 1);
         b->addChild(a, 0);
         b->addChild(t.sprite("b"), 0);
         t.atlasOrder(b);
         b->removeAllChildrenWithCleanup(true);
         // Removing all children detaches them: the top-level sprite loses its batch node and the
         // nested a1 its atlas index, which reads -1.
         EXPECT_EQ(t["a"]->getBatchNode(), nullptr);
         EXPECT_EQ(t["a1"]->getAtlasIndex(), -1);
         // c is the fourth sprite made in this row, so its rectangle is at x 3, yet it must start
         // again at atlas index 0.
         b->addChild(t.sprite("c"), 0);
       },
       {"c"}},
  };
  for (const Sequence& row : rows) {
    SCOPED_TRACE(row.label);
    // Cleared so each row's names and rectangle positions start again from zero.
    sprites_.clear();
    // A fresh 8 x 8 texture that every sprite of the row shares.
    texture_ = makeTexture(8, 8, [](int, int) { return 0xffffffffu; });
    SpriteBatchNode* batch = SpriteBatchNode::createFromTexture(texture_, 0);
    ASSERT_NE(batch, nullptr);
    row.steps(*this, batch);
    EXPECT_EQ(atlasOrder(batch), row.order);
  }
}

TEST_F(SpriteBatchNodeTest, TheAtlasGrowsByAThirdAndRefusesSpritesItCannotDraw) {
  texture_ = makeTexture(8, 8, [](int, int) { return 0xffffffffu; });
  SpriteBatchNode* batch = SpriteBatchNode::createFromTexture(texture_, 0);
  // Asking for capacity 0 is expected to give 29 slots.
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
  for (int i = 0; i < 30; ++i) batch->addChild(sprite("s" + std::to_string(i)), 0);
  // Thirty sprites overflow the 29 slots; 40 is 30 plus a third of 30.
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
  EXPECT_EQ(atlasOrder(batch).size(), 30u);

  // Not a sprite, or a sprite of another texture: refused, the batch unchanged.
  batch->addChild(Scene::create(), 0);
  // A 2 x 2 texture of its own makes this sprite foreign to the batch.
  batch->addChild(Sprite::createFromTexture(makeTexture(2, 2, [](int, int) { return 0xffffffffu; })), 0);
  EXPECT_EQ(batch->getChildrenCount(), 30u);
  // atlasOrder checks again that the refused nodes left no quads behind.
  EXPECT_EQ(atlasOrder(batch).size(), 30u);
}

// One scene drawn with its sprites in a batch node and again with the same sprites drawing themselves.
TEST_F(SpriteBatchNodeTest, ABatchDrawsThePictureItsSpritesDrawAlone) {
  // The batch is made on the packed sheet's texture, which the frame names used in build are
  // expected to come from.
  Texture2D* texture = loadPackedSheet();
  // Builds the same nodes under either parent, so the two pictures differ only in whether a batch
  // draws them.
  auto build = [](Node* parent) {
    Sprite* box = Sprite::createFromFrameName("box.png");
    box->setPosition(Vec2(12, 40));
    box->setRotation(90);
    parent->addChild(box, 1);
    Sprite* trim = Sprite::createFromFrameName("trim.png");
    trim->setPosition(Vec2(30, 20));
    trim->setScale(2);
    parent->addChild(trim, 0);
    Sprite* wide = Sprite::createFromFrameName("wide.png");
    wide->setPosition(Vec2(32, 56));
    parent->addChild(wide, 2);
    Sprite* tall = Sprite::createFromFrameName("tall.png");
    tall->setPosition(Vec2(52, 30));
    // The z values -1 to 2 are given out of adding order, so both paths must sort the same way;
    // box is rotated and trim scaled, so transforms are compared as well.
    parent->addChild(tall, -1);
    // A child, turned with its parent and drawn under it.
    Sprite* child = Sprite::createFromFrameName("box.png");
    child->setPosition(Vec2(0, 0));
    tall->addChild(child, -1);
  };
  Scene* batched = Scene::create();
  SpriteBatchNode* batch = SpriteBatchNode::createFromTexture(texture, 0);
  batched->addChild(batch);
  build(batch);
  Scene* alone = Scene::create();
  build(alone);

  const ioskit::Bitmap withBatch = render(batched);
  const ioskit::Bitmap withoutBatch = render(alone);
  // More than 150 coloured pixels guards against both pictures being empty, which would make them
  // match trivially.
  EXPECT_GT(coloured(withoutBatch), 150);
  EXPECT_TRUE(bitmapsNear(withBatch, withoutBatch, 2, "batch-against-alone"));
}

}  // namespace
}  // namespace mirelo::test
