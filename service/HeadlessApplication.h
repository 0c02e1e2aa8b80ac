#pragma once
// The application object of the headless program: no windows. A message box becomes one line
// on standard error, prefixed with the device path once a port has been chosen, and returns at
// once, as if OK had been pressed; ending the program ends the event loop.
#include <functional>
#include <string>
#include <string_view>

#include "components/Application.h"
#include "components/EventLoop.h"

namespace zonbel {

class HeadlessApplication : public Application {
 public:
  using LineSink = std::function<void(std::string_view line)>;
  // `exeName`: the program file; `errorLines`: where message lines go (standard error).
  HeadlessApplication(EventLoop& loop, std::string exeName, LineSink errorLines);

  void setErrorLines(LineSink errorLines) { errorLines_ = std::move(errorLines); }
  // The device the boxes concern; empty while no port has been chosen.
  void setDeviceInConcern(std::function<std::string()> device) { device_ = std::move(device); }

  std::string ExeName() const override { return exeName_; }
  void MessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
  // There is no window to show: the menu commands that would show one are out of reach.
  void ShowModal(Form& form) override;
  void Terminate() override { loop_.quit(); }

 private:
  EventLoop& loop_;
  std::string exeName_;
  LineSink errorLines_;
  std::function<std::string()> device_;
};

// A text on one line: each run of line breaks becomes one space.
std::string OneLine(const std::string& text);

}  // namespace zonbel
