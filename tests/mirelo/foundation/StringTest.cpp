/*
 * Checks __String: byte-wise equality, autoreleased creation and cloning, printf-style formatting
 * cut at kMaxFormattedStringLength, and handing itself to a DataVisitor. clearPool empties the
 * current autorelease pool, so the reference counts read after it come only from explicit retains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/DataVisitor.h"
#include "mirelo/foundation/String.h"
#include "tests/mirelo/foundation/Probe.h"

namespace mirelo {
namespace {

void clearPool() {
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST(String, IsEqualComparesBytesOfStringsOnly) {
  __String abc("abc");
  __String abc2(std::string("abc"));
  __String abcd("abcd");
  // Built from std::string with an explicit length so the nul is kept. The two differ only after
  // it, so isEqual returning false shows the comparison does not stop at the nul.
  __String withNul(std::string("ab\0c", 4));
  __String withNul2(std::string("ab\0d", 4));
  testing::Probe other(nullptr);
  EXPECT_TRUE(abc.isEqual(&abc2));
  EXPECT_FALSE(abc.isEqual(&abcd));
  EXPECT_FALSE(abcd.isEqual(&abc));
  EXPECT_FALSE(withNul.isEqual(&withNul2));
  // Any other Ref subclass, or null, compares unequal.
  EXPECT_FALSE(abc.isEqual(&other));
  EXPECT_FALSE(abc.isEqual(nullptr));
}

TEST(String, CreateAndCloneGiveAutoreleasedCopies) {
  clearPool();
  __String* s = __String::create("gold");
  s->retain();
  Clonable* asClonable = s;
  auto* copy = dynamic_cast<__String*>(asClonable->clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, s);
  EXPECT_STREQ(copy->getCString(), "gold");
  EXPECT_TRUE(copy->isEqual(s));
  copy->retain();
  // After clearing, both counts are 1, held only by the explicit retains. So create and clone each
  // returned an autoreleased object.
  clearPool();
  EXPECT_EQ(s->getReferenceCount(), 1u);
  EXPECT_EQ(copy->getReferenceCount(), 1u);
  s->release();
  copy->release();
}

TEST(String, FormatsPrintfStyleAndCutsAtTheBufferLimit) {
  EXPECT_EQ(formatString("%s-%03d-%.2f", "pull", 7, 1.5), "pull-007-1.50");

  // Text longer than the limit comes out as kMaxFormattedStringLength - 1 characters, and text
  // already that long passes through whole.
  const std::string longText(kMaxFormattedStringLength + 50, 'x');
  const std::string cut = formatString("%s", longText.c_str());
  EXPECT_EQ(cut.size(), kMaxFormattedStringLength - 1);
  EXPECT_EQ(formatString("%s", std::string(kMaxFormattedStringLength - 1, 'y').c_str()).size(),
            kMaxFormattedStringLength - 1);

  __String s("previous text");
  EXPECT_TRUE(s.initWithFormat("$%d", 250));
  EXPECT_STREQ(s.getCString(), "$250");
  // The arguments point into s's own text, which initWithFormat must still read correctly while
  // replacing it.
  EXPECT_TRUE(s.initWithFormat("%s and %s", s.getCString(), s.getCString()));  // reads its own text
  EXPECT_STREQ(s.getCString(), "$250 and $250");
  EXPECT_TRUE(s.initWithFormat("%s", longText.c_str()));
  EXPECT_EQ(s.length(), kMaxFormattedStringLength - 1);

  clearPool();
  __String* frame = __String::createWithFormat("miner_%02d.png", 3);
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->getCString(), "miner_03.png");
  EXPECT_EQ(frame->getReferenceCount(), 1u);
  clearPool();
}

TEST(String, HandsItselfToTheVisitor) {
  struct Recorder : DataVisitor {
    std::vector<const __String*> seen;
    void visit(const __String* value) override { seen.push_back(value); }
  } recorder;
  __String s("x");
  s.acceptVisitor(recorder);
  EXPECT_EQ(recorder.seen, std::vector<const __String*>{&s});
}

}  // namespace
}  // namespace mirelo
