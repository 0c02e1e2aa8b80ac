#pragma once
// The program's three Qt windows, bound to its three forms: the main window, made at once, and
// the log and About windows, made when first shown (or asked for). Those two are registered
// with the application object, which shows them modally for their forms.
#include "app/Program.h"
#include "components/EventLoop.h"
#include "ui/AboutWindow.h"
#include "ui/FirstFieldFocus.h"
#include "ui/FormBinding.h"
#include "ui/LazyDialog.h"
#include "ui/LogWindow.h"
#include "ui/MainWindow.h"
#include "ui/QtApplication.h"
#include "ui/TouchHook.h"

namespace zonbel::ui {

class Windows {
 public:
  Windows(Program& program, EventLoop& loop, QtApplication& application);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Centred on the screen.
  void showMainWindow();

  MainWindow& mainWindow() { return main_; }
  LogWindow& logWindow() { return log_.window(); }
  AboutWindow& aboutWindow() { return about_.window(); }
  bool madeLogWindow() const { return log_.made(); }
  bool madeAboutWindow() const { return about_.made(); }

 private:
  Program& program_;
  QtApplication& application_;
  MirrorServices services_;
  MainWindow main_;
  // Made after the window, so it is undone before the window goes.
  FormBinding mainBinding_;
  LazyDialog<LogWindow> log_;
  LazyDialog<AboutWindow> about_;
  // After the bindings, so that it sees a key before the Enter handling takes it; it watches
  // the log and About windows from when they are made, after their bindings too.
  TouchHook touch_;
  FirstFieldFocus firstField_;
};

}  // namespace zonbel::ui
