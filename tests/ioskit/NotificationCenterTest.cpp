/*
 * Checks NotificationCenter's matching of observers by name and sender, removal by observer, by
 * name and by id, and what happens when observers are added or removed while a post is being
 * delivered.
 */
#include <gtest/gtest.h>

#include "ioskit/foundation/NotificationCenter.h"

using ioskit::Notification;
using ioskit::NotificationCenter;
using ioskit::PlistValue;

namespace {

TEST(NotificationCenterTest, DeliversByNameAndSender) {
  NotificationCenter center;
  // The senders and the observer matter only as distinct addresses.
  int senderA = 0, senderB = 0;
  std::vector<std::string> got;
  int observer = 0;
  // A null sender matches posts from any sender.
  center.addObserver(&observer, "ping", nullptr,
                     [&](const Notification& n) { got.push_back("any:" + n.name); });
  center.addObserver(&observer, "ping", &senderA, [&](const Notification&) { got.push_back("fromA"); });
  // An empty name matches every notification.
  center.addObserver(&observer, "", nullptr, [&](const Notification& n) { got.push_back("all:" + n.name); });
  PlistValue info;
  info.set("k", PlistValue::integer(3));
  center.addObserver(&observer, "info", nullptr, [&](const Notification& n) {
    got.push_back(std::to_string(n.userInfo.find("k")->asInteger()));
  });

  center.post("ping", &senderB);
  // Observers run in the order they were added. The senderA-only observer stays silent because the
  // post came from senderB.
  EXPECT_EQ(got, (std::vector<std::string>{"any:ping", "all:ping"}));
  got.clear();
  center.post("ping", &senderA);
  EXPECT_EQ(got, (std::vector<std::string>{"any:ping", "fromA", "all:ping"}));
  got.clear();
  center.post("info", nullptr, info);
  EXPECT_EQ(got, (std::vector<std::string>{"all:info", "3"}));
  got.clear();

  // Only this observer's "ping" registrations go; its "" and "info" ones stay.
  center.removeObserver(&observer, "ping");
  center.post("ping");
  EXPECT_EQ(got, (std::vector<std::string>{"all:ping"}));
  got.clear();
  // With no name, every registration of the observer is removed.
  center.removeObserver(&observer);
  center.post("ping");
  center.post("info");
  EXPECT_TRUE(got.empty());
}

TEST(NotificationCenterTest, ChangesDuringAPostTakeEffectSafely) {
  NotificationCenter center;
  int first = 0, second = 0, late = 0;
  std::vector<std::string> got;
  center.addObserver(&first, "n", nullptr, [&](const Notification&) {
    got.push_back("first");
    // Removing the next observer stops it at once; adding one waits for the next post.
    center.removeObserver(&second);
    center.removeObserver(&first);  // removing itself while running is fine
    center.addObserver(&late, "n", nullptr, [&](const Notification&) { got.push_back("late"); });
  });
  center.addObserver(&second, "n", nullptr, [&](const Notification&) { got.push_back("second"); });
  center.post("n");
  // second was removed before its turn, and late was added after delivery began, so neither ran.
  EXPECT_EQ(got, std::vector<std::string>{"first"});
  got.clear();
  center.post("n");
  EXPECT_EQ(got, std::vector<std::string>{"late"});

  got.clear();
  // addObserver returns an id that removes just this one registration.
  uint64_t id = center.addObserver(&late, "m", nullptr, [&](const Notification&) { got.push_back("m"); });
  center.removeObserverWithId(id);
  center.post("m");
  EXPECT_TRUE(got.empty());
}

}  // namespace
