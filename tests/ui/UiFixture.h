#pragma once
// The whole program with its real Qt windows on Qt's own loop, in a folder of its own so that
// no ZONBEL.CFG but the test's is touched, with a scripted modem on the in-memory wire.
// The application object is the real one but for what a test must see or must not let
// happen: message boxes are recorded instead of shown, the end of the program and the beep
// are counted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "comm/MemoryWire.h"
#include "components/QtEventLoop.h"
#include "tests/support/ScriptedModem.h"
#include "tests/support/TempDir.h"
#include "ui/ClassicPanel.h"
#include "ui/QtApplication.h"
#include "ui/Windows.h"

namespace zonbel::test {

class TestApplication : public ui::QtApplication {
 public:
  TestApplication(EventLoop& loop, std::string exeName)
      : QtApplication(loop), exeName_(std::move(exeName)) {}

  std::string ExeName() const override { return exeName_; }
  void MessageBox(const std::string& text, const std::string&, MessageIcon) override {
    boxes.push_back(text);
  }
  void Terminate() override { ++terminations; }
  void Beep() override { ++beeps; }

  std::vector<std::string> boxes;
  int terminations = 0;
  int beeps = 0;

 private:
  std::string exeName_;
};

// How long a test waits for something an event will bring before it calls it a failure.
inline constexpr int kDeadlineMs = 5000;

inline void activate(QWidget& window) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kDeadlineMs));
}

inline bool waitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, kDeadlineMs);
}

// A key as the user presses it: to whichever window and widget has the keyboard.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

inline void click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton); }

// Runs `inside` once a modal window is up and active; it runs inside that window's own loop.
inline void whenModal(std::function<void(QWidget&)> inside) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, inside = std::move(inside)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isActiveWindow()) return;
    poll->stop();
    poll->deleteLater();
    inside(*modal);
  });
  poll->start();
}

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() : app(loop, (folder / "zonbel").string()) {
    loop.setExceptionDisplay([this](const std::exception& e) { app.ShowException(e); });
  }
  UiFixture(const UiFixture&) = delete;
  UiFixture& operator=(const UiFixture&) = delete;
  ~UiFixture() override {
    windows.reset();
    program.reset();
  }

  // Start-up, the windows made and bound, the main window shown and active.
  void start() {
    program = std::make_unique<Program>(MainWindowServices{loop, app, wire, programWide});
    windows = std::make_unique<ui::Windows>(*program, loop, app);
    windows->showMainWindow();
    activate(main());
  }

  TForm1& form() { return program->Form1; }
  ui::MainWindow& main() { return windows->mainWindow(); }

  template <class Widget = QWidget>
  Widget& widget(const std::string& name) {
    auto* found = main().findChild<Widget*>(QString::fromStdString(name));
    if (!found) throw std::runtime_error("no widget " + name);
    return *found;
  }
  QWidget& widgetOf(const Control& control) { return widget(control.Name()); }
  // The main window's widgets by role (app/README.md lists them all); form() has the
  // components behind them.
  QPushButton& okButton() { return widget<QPushButton>(form().BitBtn2.Name()); }
  QPushButton& testButton() { return widget<QPushButton>(form().BitBtn1.Name()); }
  QPushButton& abortButton() { return widget<QPushButton>(form().BitBtn3.Name()); }
  ui::ClassicPanel& statusLine() { return widget<ui::ClassicPanel>(form().Panel1.Name()); }
  QPlainTextEdit& helpPanel() { return widget<QPlainTextEdit>(form().Memo1.Name()); }

  std::vector<Edit*> settingsFields() {
    return {&form().RingsToTrigger, &form().Minutes, &form().Number,
            &form().Seconds,        &form().Send,    &form().WhichCom};
  }
  // Counts every run of the six fields' leave handler, by field.
  void countLeaves() {
    for (Edit* field : settingsFields()) {
      field->OnExit = [this, field, original = field->OnExit] {
        leaves.push_back(field->Name());
        original();
      };
    }
  }

  std::filesystem::path configFile() const { return folder / "ZONBEL.CFG"; }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-ui-test"};
  std::filesystem::path folder = tempDir.path();
  TestApplication app;
  MemoryWire wire{loop};
  ScriptedModem modem{loop, wire};  // answers "AT" with OK at once, echoes nothing
  ProgramWide programWide;
  std::unique_ptr<Program> program;
  std::unique_ptr<ui::Windows> windows;
  std::vector<std::string> leaves;
};

}  // namespace zonbel::test
