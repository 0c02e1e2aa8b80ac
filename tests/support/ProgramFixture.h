#pragma once
// The whole program on the virtual-time loop, in a folder of its own, with a scripted modem:
// a test drives it as a user and a modem would and reads the status line, the log, the
// boxes shown and every byte the modem received.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "comm/MemoryWire.h"
#include "tests/support/FakeApplication.h"
#include "tests/support/LogMessages.h"
#include "tests/support/ScriptedModem.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {

using namespace std::chrono_literals;

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    modem.echo = true;  // as real modems do
    modem.atReplyDelay = 30ms;
    app = std::make_unique<FakeApplication>(loop, (folder / "zonbel").string());
    loop.setExceptionDisplay([this](const std::exception& e) { app->ShowException(e); });
  }
  void TearDown() override { program.reset(); }

  // Start-up: the three windows, FormCreate, and the main window shown and active; with the
  // opt-in settings (an init command, an event program) given.
  void start(const OptInSettings& optIns = {}) {
    program = std::make_unique<Program>(
        MainWindowServices{loop, *app, line, programWide, std::nullopt, optIns});
    program->Form1.setActive(true);
  }
  TForm1& form() { return program->Form1; }
  // The main window's components by role (app/README.md lists them all).
  Button& okButton() { return form().BitBtn2; }
  Button& testButton() { return form().BitBtn1; }
  Button& abortButton() { return form().BitBtn3; }
  Panel& statusLine() { return form().Panel1; }
  Memo& helpPanel() { return form().Memo1; }

  // User actions, each an event through the dispatch point.
  void click(Button& button) {
    loop.dispatch([&] { button.MouseClick(); });
  }
  void choose(MenuItem& item) {
    loop.dispatch([&] { item.Click(); });
  }
  void focus(Control& control) {
    loop.dispatch([&] { control.SetFocus(); });
  }
  // Typing into a field: the focus comes to it and its text changes; the focus stays.
  void type(Edit& field, const std::string& text) {
    loop.dispatch([&] {
      field.SetFocus();
      field.setText(text);
    });
  }
  // Enter in a field: the OK command while the field keeps the focus.
  void pressEnter() {
    loop.dispatch([&] { okButton().Click(); });
  }

  // The modem rings once; the RING arrives once the current handler has returned.
  void ring() { line.deliver("\r\nRING\r\n"); }
  // What the modem received from `since` on, each with its virtual time in ms; the bytes of
  // one moment are joined.
  std::vector<std::pair<long, std::string>> sentSince(Millis since) const {
    std::vector<std::pair<long, std::string>> out;
    for (const auto& s : line.sent()) {
      if (s.at < since) continue;
      long at = static_cast<long>(s.at.count());
      if (out.empty() || out.back().first != at) out.emplace_back(at, "");
      out.back().second += s.byte;
    }
    return out;
  }
  std::vector<std::pair<long, std::string>> sent() const { return sentSince(0ms); }

  std::string status() { return statusLine().Caption(); }
  std::vector<std::string> logMessages() { return LogMessages(form()); }
  long countLogged(const std::string& message) { return CountLogged(form(), message); }
  bool logged(const std::string& message) { return countLogged(message) > 0; }
  std::filesystem::path configFile() const { return folder / "ZONBEL.CFG"; }
  bool settingsControlsVisible() {
    for (Control* c : form().SettingsControls())
      if (!c->Visible()) return false;
    return true;
  }
  bool settingsControlsHidden() {
    for (Control* c : form().SettingsControls())
      if (c->Visible()) return false;
    return true;
  }

  VirtualEventLoop loop;
  TempDir tempDir;
  std::filesystem::path folder = tempDir.path();
  std::unique_ptr<FakeApplication> app;
  MemoryWire line{loop};
  ScriptedModem modem{loop, line};
  ProgramWide programWide;
  std::unique_ptr<Program> program;
};

}  // namespace zonbel::test
