#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // The suite runs without a display or a sound card; ctest sets these too, this covers running a binary by
  // hand.
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("IOSKIT_BACKEND", "headless", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
