#pragma once
// The Qt application object for the benchmarks: the program in a throw-away folder of its
// own, so that no ZONBEL.CFG is read or written, and message boxes printed, not shown.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/QtApplication.h"

namespace zonbel::bench {

class BenchApplication : public ui::QtApplication {
 public:
  explicit BenchApplication(EventLoop& loop) : QtApplication(loop), folder_(makeFolder()) {}
  ~BenchApplication() override { std::filesystem::remove_all(folder_); }

  std::string ExeName() const override { return (folder_ / "zonbel").string(); }
  const std::filesystem::path& folder() const { return folder_; }
  void MessageBox(const std::string& text, const std::string& caption, MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }

 private:
  static std::filesystem::path makeFolder() {
    char pattern[] = "/tmp/zonbel-bench-XXXXXX";
    return ::mkdtemp(pattern);
  }
  std::filesystem::path folder_;
};

}  // namespace zonbel::bench
