// The widget type registry, from a program that names no widget kind itself: only what registers at
// start-up can be created here, so this also shows that linking the engine keeps the kinds' start-up
// records. (This folder is its own test program for that reason: keep widget kinds out of it.)

#include "mirelo/ui/ObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/Director.h"
#include "mirelo/ui/Widget.h"

namespace mirelo {
namespace {

using ui::ObjectFactory;

class ObjectFactoryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pool_.clear();
    Director::destroyInstance();
  }
  AutoreleasePool pool_{"object factory"};
};

Ref* makeNothing() {
  return nullptr;
}

TEST_F(ObjectFactoryTest, EveryWidgetKindIsCreatedByName) {
  ObjectFactory* factory = ObjectFactory::getInstance();
  ASSERT_NE(factory, nullptr);
  std::vector<std::string> names = factory->registeredNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Button", "ImageView", "Layout"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto* widget = dynamic_cast<ui::Widget*>(factory->createObject(name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getDescription(), name);
    EXPECT_EQ(widget->getReferenceCount(), 1u);  // autoreleased: the pool holds it
  }
  EXPECT_EQ(factory->createObject("Slider"), nullptr);
}

TEST_F(ObjectFactoryTest, ANameKeepsItsFirstEntry) {
  ObjectFactory* factory = ObjectFactory::getInstance();
  ObjectFactory::TypeEntry second("Button", &makeNothing);
  auto* widget = dynamic_cast<ui::Widget*>(factory->createObject("Button"));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->getDescription(), "Button");
}

}  // namespace
}  // namespace mirelo
