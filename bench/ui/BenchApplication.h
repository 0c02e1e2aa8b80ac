#pragma once
// The Qt application object for the benchmarks: the program in a throw-away folder of its
// own, so that no ZONBEL.CFG is read or written, and message boxes printed, not shown.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "ui/QtApplication.h"

namespace zonbel::bench {

class BenchApplication : public ui::QtApplication {
 public:
  explicit BenchApplication(EventLoop& loop) : QtApplication(loop) {}

  std::string ExeName() const override { return (folder() / "zonbel").string(); }
  const std::filesystem::path& folder() const { return folder_.path(); }
  void MessageBox(const std::string& text, const std::string& caption, MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }

 private:
  test::TempDir folder_{"zonbel-bench"};
};

}  // namespace zonbel::bench
