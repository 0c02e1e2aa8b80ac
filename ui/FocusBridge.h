#pragma once
// Keeps a form and its window in step on three things: which control has the focus, which
// controls are visible, and whether the window is active.
//
// Widget to form: a widget that gains the focus becomes the form's ActiveControl, and the
// control that lost it runs its OnExit inside that move; the window's activation is told to
// the form. Focus lost to another window or to a menu is not a move: the form keeps its
// control, as the form library does.
//
// Form to widgets: when the form moves the focus itself (SetFocus, or hiding the focused
// control, which gives the focus to the window), the widgets follow without telling the form
// back, and Qt's own move of the focus away from a widget being hidden is not told either:
// the form decides where the focus goes, so every leave runs OnExit exactly once.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <unordered_map>

#include "components/Control.h"
#include "components/EventLoop.h"
#include "components/Form.h"

namespace zonbel::ui {

class FocusBridge : public QObject {
 public:
  // `holder` takes the focus when the form's ActiveControl is none.
  FocusBridge(Form& form, QWidget& window, QWidget& holder, EventLoop& loop);
  ~FocusBridge() override;
  FocusBridge(const FocusBridge&) = delete;
  FocusBridge& operator=(const FocusBridge&) = delete;

  void add(Control& control, QWidget& widget);
  Control* controlOf(const QWidget* widget) const;
  QWidget* widgetOf(const Control* control) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void mirrorVisibility(Control& control);
  void followForm();
  void activationChanged(bool active);
  void focusArrived(QWidget& widget);
  void focusLeft(const class QFocusEvent& event);
  void tellForm(const std::function<void()>& change);
  template <class Move>
  void quietly(Move move);

  Form& form_;
  QPointer<QWidget> window_;
  QPointer<QWidget> holder_;
  EventLoop& loop_;
  std::unordered_map<const QWidget*, Control*> controls_;
  std::unordered_map<const Control*, QPointer<QWidget>> widgets_;
  bool quiet_ = false;  // the widgets are following the form: nothing to tell it
};

}  // namespace zonbel::ui
