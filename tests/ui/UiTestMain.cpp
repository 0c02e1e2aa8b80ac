// The widget tests run Qt's real windows on the offscreen platform: no display needed, and
// focus and activation behave there as on a desktop. The fonts the windows make once are kept
// in the build folder's cache, not the home folder's.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CACHE_HOME", ZONBEL_TEST_CACHE);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
