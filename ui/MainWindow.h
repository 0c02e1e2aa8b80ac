#pragma once
// The main window: the six settings fields with their labels, the Test, OK and Abort
// Countdown buttons, the status line and the help panel on a blue client area of 431 x 279
// below the menu bar; fixed size, minimise but no maximise. Its widgets bear the names of
// the main form's controls.
#include <QMainWindow>
#include <functional>

namespace zonbel::ui {

class MainWindow : public QMainWindow {
 public:
  MainWindow();

  QWidget& clientArea() { return *centralWidget(); }
  // Once the menu bar is filled: the window's size is the client area and the menu bar.
  void fixSize();

  // The close box (or the system menu's Close): the program ends.
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void addLabels();
  void addFields();
  void addButtons();
  void addStatusLine();
  void addHelpPanel();
};

}  // namespace zonbel::ui
