/*
 * Tests a key-value settings store kept in a property-list file. Values set in memory reach the
 * file only through synchronize, and registered defaults answer for unset keys but are never
 * written. A shared standard instance is placed by XDG_CONFIG_HOME, takes its language list from
 * IOSKIT_LANGUAGES, and writes itself when the application posts its background or terminate
 * notification. A damaged file is renamed aside under a numbered suffix before the store starts
 * empty. Two fork-based tests kill a child in the middle of a write, by a file-size limit or by
 * SIGKILL at a random moment, and readGeneration checks that the file still holds one whole,
 * self-consistent generation.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "ioskit/Application.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "ioskit/foundation/PropertyListSerialization.h"
#include "ioskit/foundation/UserDefaults.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using ioskit::PlistValue;
using ioskit::PropertyListSerialization;
using ioskit::UserDefaults;
using support::ScopedEnv;
using support::TempFolder;

namespace {

// Turns a missing key into -1, so a single EXPECT_EQ covers both absence and a wrong value.
int64_t storedInteger(const UserDefaults& defaults, const std::string& key) {
  std::optional<PlistValue> v = defaults.objectForKey(key);
  return v ? v->asInteger() : -1;
}

TEST(UserDefaultsTest, ValuesPersistOnlyOnceSynchronized) {
  TempFolder dir;
  // The prefs folder does not exist yet, so the first synchronize has to create it.
  std::string path = dir.file("prefs/UserDefaults.plist");
  {
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.objectForKey("sound"));
    defaults.setObject("sound", PlistValue::integer(1));
    EXPECT_EQ(storedInteger(defaults, "sound"), 1);
    EXPECT_TRUE(defaults.synchronize());  // makes the missing folder
    // This is set after the last synchronize and the instance is then destroyed, so the value must
    // never reach the file.
    defaults.setObject("unsaved", PlistValue::integer(9));
  }
  UserDefaults reopened(path);
  EXPECT_EQ(storedInteger(reopened, "sound"), 1);
  EXPECT_FALSE(reopened.objectForKey("unsaved"));
  reopened.removeObjectForKey("sound");
  EXPECT_TRUE(reopened.synchronize());
  // A fresh instance reads the file, so this checks that the removal itself was written and not
  // only dropped in memory.
  EXPECT_FALSE(UserDefaults(path).objectForKey("sound"));
}

TEST(UserDefaultsTest, RegisteredDefaultsAnswerOnlyForUnsetKeys) {
  TempFolder dir;
  UserDefaults defaults(dir.file("d.plist"));
  PlistValue registered;
  registered.set("volume", PlistValue::integer(5));
  // Registered values lie beneath set ones: setting overrides the 5, and removing uncovers it
  // again.
  defaults.registerDefaults(registered);
  EXPECT_EQ(storedInteger(defaults, "volume"), 5);
  defaults.setObject("volume", PlistValue::integer(2));
  EXPECT_EQ(storedInteger(defaults, "volume"), 2);
  defaults.removeObjectForKey("volume");
  EXPECT_EQ(storedInteger(defaults, "volume"), 5);
  // Registered values are not written to the file.
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_FALSE(UserDefaults(dir.file("d.plist")).objectForKey("volume"));
}

TEST(UserDefaultsTest, StandardDefaultsLiveInThePreferencesFolderAndKnowTheLanguages) {
  TempFolder dir;
  // XDG_CONFIG_HOME decides where the standard file lives and IOSKIT_LANGUAGES feeds
  // AppleLanguages. Both variables are restored when the ScopedEnv objects go out of scope.
  ScopedEnv config("XDG_CONFIG_HOME", dir.path());
  ScopedEnv languages("IOSKIT_LANGUAGES", "de_AT,en");
  // Drops any standard instance made earlier, so the next call reads the environment set above.
  UserDefaults::resetStandardUserDefaults();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.path(), dir.file("pelvarin/UserDefaults.plist"));
  std::optional<PlistValue> langs = defaults.objectForKey("AppleLanguages");
  ASSERT_TRUE(langs);
  // Underscores in the environment list come back as hyphens, de_AT becoming de-AT, and the order
  // is kept.
  EXPECT_EQ(*langs, PlistValue::array({PlistValue::string("de-AT"), PlistValue::string("en")}));

  defaults.setObject("k", PlistValue::integer(3));
  UserDefaults::resetStandardUserDefaults();  // a restart without synchronising loses the value
  EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey("k"));
  UserDefaults::standardUserDefaults().setObject("k", PlistValue::integer(4));
  EXPECT_TRUE(UserDefaults::standardUserDefaults().synchronize());
  UserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(storedInteger(UserDefaults::standardUserDefaults(), "k"), 4);
  // The last reset keeps an instance tied to this temporary folder from reaching later tests.
  UserDefaults::resetStandardUserDefaults();
}

TEST(UserDefaultsTest, StandardDefaultsAreWrittenWhenTheApplicationGoesToTheBackgroundOrTerminates) {
  TempFolder dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path());
  // It is incremented before each use, so each round checks a value (2, then 3) that the round
  // before did not already write.
  int64_t value = 1;
  for (const char* name : {ioskit::Application::kDidEnterBackgroundNotification,
                           ioskit::Application::kWillTerminateNotification}) {
    SCOPED_TRACE(name);
    UserDefaults::resetStandardUserDefaults();
    UserDefaults::standardUserDefaults().setObject("k", PlistValue::integer(++value));
    // The write has to happen in response to this post, because a reset alone discards
    // unsynchronized values, as the previous test shows.
    ioskit::NotificationCenter::defaultCenter().post(name);
    UserDefaults::resetStandardUserDefaults();  // the process ends without another word
    EXPECT_EQ(storedInteger(UserDefaults::standardUserDefaults(), "k"), value);
  }
  // Other life-cycle changes write nothing; a forgotten instance hears nothing.
  UserDefaults::standardUserDefaults().setObject("k", PlistValue::integer(100));
  // Resign-active is not a saving notification, so 100 stays in memory only.
  ioskit::NotificationCenter::defaultCenter().post(ioskit::Application::kWillResignActiveNotification);
  UserDefaults::resetStandardUserDefaults();
  // This is posted after the reset: a discarded instance that still listened would write 100 here.
  ioskit::NotificationCenter::defaultCenter().post(ioskit::Application::kWillTerminateNotification);
  // value still holds 3 from the terminate round.
  EXPECT_EQ(storedInteger(UserDefaults::standardUserDefaults(), "k"), value);
  UserDefaults::resetStandardUserDefaults();
}

// An unreadable file is moved aside, with a log line, before the settings start empty: the next write
// cannot destroy what it held. A file damaged again goes beside the earlier copies, under a name of its own.
TEST(UserDefaultsTest, AnUnreadableFileIsMovedAsideAndTheSettingsStartEmpty) {
  TempFolder dir;
  const struct {
    std::string contents;
    std::string aside;
  } broken[] = {{"<plist><dict><key>a</key><integer>1", "d.plist.corrupt"},
                {"<plist><array/></plist>", "d.plist.corrupt.1"},
                {"bplist00xx", "d.plist.corrupt.2"}};
  // Each round puts new damage at the same path: truncated XML, a root that is an array rather
  // than a dictionary, and a binary header with nothing after it. Earlier aside copies already
  // hold .corrupt and .corrupt.1, so later ones get .1 and .2.
  for (const auto& damaged : broken) {
    SCOPED_TRACE(damaged.contents);
    std::string path = dir.write("d.plist", damaged.contents);
    ::testing::internal::CaptureStderr();
    UserDefaults defaults(path);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    // The trailing comma stops the shorter .corrupt name from matching inside a log line that
    // names .corrupt.1.
    EXPECT_NE(logged.find("moved aside to " + dir.file(damaged.aside) + ","), std::string::npos) << logged;
    EXPECT_FALSE(defaults.objectForKey("a"));
    defaults.setObject("a", PlistValue::integer(7));
    // The new file takes the original path while the aside copy stays as it was.
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(storedInteger(UserDefaults(path), "a"), 7);
  }
  // After every round, all three damaged files still sit byte for byte under their own names.
  for (const auto& damaged : broken) EXPECT_EQ(dir.read(damaged.aside), damaged.contents);
}

// Writes a settings file whose two entries must agree: "gen" and a blob filled with the byte gen % 251.
// A file that parses but mixes generations would show up as a mismatch.
PlistValue generation(int gen, size_t blobSize) {
  PlistValue v;
  v.set("gen", PlistValue::integer(gen));
  v.set("blob", PlistValue::data(PlistValue::Bytes(blobSize, static_cast<uint8_t>(gen % 251))));
  return v;
}

// The generation the file holds, checked for consistency; -1 when the file is not a whole settings file.
int readGeneration(const std::string& path) {
  std::optional<PlistValue> v = PropertyListSerialization::readFile(path);
  // A missing or unparseable file, or one lacking either key, counts as not whole.
  if (!v || !v->find("gen") || !v->find("blob")) return -1;
  int gen = static_cast<int>(v->find("gen")->asInteger());
  for (uint8_t b : v->find("blob")->asData()) {
    // A blob byte that does not match gen means the file mixes two writes.
    if (b != gen % 251) return -1;
  }
  return gen;
}

void writeGeneration(UserDefaults& defaults, int gen, size_t blobSize) {
  PlistValue v = generation(gen, blobSize);
  // Both keys are set one by one, and only the next synchronize puts them into the file together.
  for (const auto& [key, value] : v.asDictionary()) defaults.setObject(key, value);
}

TEST(UserDefaultsTest, ACrashWhileWritingLeavesTheOldSettings) {
  TempFolder dir;
  std::string path = dir.file("d.plist");
  {
    UserDefaults defaults(path);
    writeGeneration(defaults, 1, 16);
    ASSERT_TRUE(defaults.synchronize());
  }
  // The child may write only 4 KiB into any file, so it dies (SIGXFSZ) part of the way through
  // writing the new, much larger settings.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Soft and hard limits are both 4096 bytes. Writing past them raises SIGXFSZ, whose default
    // action ends the process.
    struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    UserDefaults defaults(path);
    // The 64 KiB blob is far past the limit, so this write cannot complete.
    writeGeneration(defaults, 2, 64 * 1024);
    defaults.synchronize();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was expected to die during the write";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  // Generation 1 must still be intact: the target was not truncated or overwritten in place before
  // the new content was complete.
  EXPECT_EQ(readGeneration(path), 1);

  // The half-written temporary it left behind does not disturb later reads and writes.
  UserDefaults defaults(path);
  // The reopened store loads the old generation, not the partial temporary.
  EXPECT_EQ(storedInteger(defaults, "gen"), 1);
  writeGeneration(defaults, 3, 16);
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(readGeneration(path), 3);
}

TEST(UserDefaultsTest, KilledAtAnyMomentTheFileHoldsAWholeGeneration) {
  TempFolder dir;
  std::string path = dir.file("d.plist");
  {
    UserDefaults defaults(path);
    // Generation 0 with a one-byte blob gives the first round a valid starting point.
    writeGeneration(defaults, 0, 1);
    ASSERT_TRUE(defaults.synchronize());
  }
  // The fixed seed makes the kill delays the same on every run.
  std::mt19937 random(12345);
  // The highest generation seen so far; the file may never go back below it.
  int last = 0;
  for (int round = 0; round < 12; ++round) {
    int pipeFds[2];
    // The pipe makes the parent wait until the child has opened the store, so the delay before the
    // kill falls on writing and not on start-up.
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      UserDefaults defaults(path);
      ::write(pipeFds[1], "r", 1);
      // Each child starts one past the last generation seen and writes 200 KiB generations until
      // it is killed.
      for (int gen = last + 1;; ++gen) {
        writeGeneration(defaults, gen, 200 * 1024);
        defaults.synchronize();
      }
    }
    ::close(pipeFds[1]);
    char ready;
    ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
    ::close(pipeFds[0]);
    // A delay of 0 to 30 ms, then SIGKILL, which cannot be caught, lands at an arbitrary point of
    // a write.
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    int gen = readGeneration(path);
    // A kill must leave the previous whole generation or a newer one. A damaged file reads as -1
    // and fails, since last starts at 0.
    ASSERT_GE(gen, last) << "round " << round;
    last = gen;
  }
}

}  // namespace
