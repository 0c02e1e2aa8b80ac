#include "ui/FirstFieldFocus.h"

namespace zonbel::ui {

FirstFieldFocus::FirstFieldFocus(TForm1& form, EventLoop& loop) : form_(form), loop_(loop) {
  auto check = lifetime_.guard([this] { checkAfterHandler(); });
  form_.Memo1.subscribe(check);
  form_.RingsToTrigger.subscribe(check);
}

// A control tells its change in the middle of a handler (Setup shows the fields one by one;
// the panel is told hidden before it loses the focus): decide once the handler is done.
void FirstFieldFocus::checkAfterHandler() {
  if (pending_) return;
  pending_ = true;
  loop_.post(lifetime_.guard([this] {
    pending_ = false;
    focusWhenNone();
  }));
}

void FirstFieldFocus::focusWhenNone() {
  if (form_.ActiveControl() || form_.Memo1.Visible() || !form_.RingsToTrigger.Visible()) return;
  form_.RingsToTrigger.SetFocus();
}

}  // namespace zonbel::ui
