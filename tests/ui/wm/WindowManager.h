#pragma once
// What the window-manager tests share with their main program.
#include <gtest/gtest.h>

#include <string>

namespace zonbel::test {

// How long the test program waits for Xvfb or openbox to be ready.
inline constexpr int kHelperDeadlineMs = 10000;

// Empty when the tests run on a virtual display under openbox; otherwise why they cannot.
inline std::string gNoWindowManager;

#define SKIP_WITHOUT_WINDOW_MANAGER() \
  if (!::zonbel::test::gNoWindowManager.empty()) GTEST_SKIP() << ::zonbel::test::gNoWindowManager

}  // namespace zonbel::test
