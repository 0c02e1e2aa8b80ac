#pragma once
// After the Setup command, or once the help panel is hidden, no control of the main window
// has the focus, and the first Tab would land on OK. The first settings field takes the focus
// then, where the settings' tab order begins. A control that has the focus keeps it.
#include "app/TForm1.h"
#include "components/EventLoop.h"
#include "components/Lifetime.h"

namespace zonbel::ui {

class FirstFieldFocus {
 public:
  FirstFieldFocus(TForm1& form, EventLoop& loop);
  FirstFieldFocus(const FirstFieldFocus&) = delete;
  FirstFieldFocus& operator=(const FirstFieldFocus&) = delete;
  ~FirstFieldFocus() = default;

 private:
  void checkAfterHandler();
  void focusWhenNone();

  TForm1& form_;
  EventLoop& loop_;
  bool pending_ = false;
  Lifetime lifetime_;  // the controls and the loop may call after this has gone
};

}  // namespace zonbel::ui
