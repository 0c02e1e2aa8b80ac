#pragma once
// The application object for real-time runs without windows: message boxes are recorded
// instead of shown, and no window is ever opened.
#include <string>
#include <vector>

#include "components/Application.h"
#include "components/EventLoop.h"

namespace zonbel::test {

class RecordingApplication : public Application {
 public:
  RecordingApplication(EventLoop& loop, std::string exe) : loop_(loop), exe_(std::move(exe)) {}
  std::string ExeName() const override { return exe_; }
  void MessageBox(const std::string& text, const std::string&, MessageIcon) override {
    boxes.push_back(text);
  }
  void ShowModal(Form&) override {}
  void Terminate() override { loop_.quit(); }
  void setExeName(std::string exe) { exe_ = std::move(exe); }
  std::vector<std::string> boxes;

 private:
  EventLoop& loop_;
  std::string exe_;
};

}  // namespace zonbel::test
