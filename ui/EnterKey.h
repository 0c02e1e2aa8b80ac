#pragma once
// Enter presses the window's default button unless the focused control takes Enter itself:
// a focused button is pressed instead, and a multi-line editor gets a new line. Qt has no
// default button in a main window, and a mask field that is not filled keeps Return to
// itself, so the key is taken from every watched widget before Qt sees it.
#include <QObject>

#include "components/Controls.h"
#include "components/EventLoop.h"

class QWidget;

namespace zonbel::ui {

class FocusBridge;

class EnterKey : public QObject {
 public:
  EnterKey(const FocusBridge& bridge, Button& defaultButton, EventLoop& loop);

  void watch(QWidget& widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Button* buttonFor(QWidget& focused) const;

  const FocusBridge& bridge_;
  Button& defaultButton_;
  EventLoop& loop_;
};

}  // namespace zonbel::ui
