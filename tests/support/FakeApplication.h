#pragma once
// The application object for tests on the virtual-time loop: records every message box with
// the virtual time it opened, keeps a box or a modal window open for as long as the test
// says (the loop runs meanwhile, as it does behind a real box), then closes it.
#include <functional>
#include <string>
#include <vector>

#include "components/Application.h"
#include "components/Form.h"
#include "components/VirtualEventLoop.h"

namespace zonbel::test {

struct ShownBox {
  std::string text;
  std::string caption;
  MessageIcon icon;
  Millis at;
};

class FakeApplication : public Application {
 public:
  explicit FakeApplication(VirtualEventLoop& loop, std::string exeName = "/opt/zonbel/zonbel")
      : loop_(loop), exeName_(std::move(exeName)) {}

  std::string ExeName() const override { return exeName_; }
  void MessageBox(const std::string& text, const std::string& caption,
                  MessageIcon icon) override {
    boxes.push_back(ShownBox{text, caption, icon, loop_.now()});
    if (boxOpenFor.count() > 0) loop_.runUntil([] { return false; }, boxOpenFor);
  }
  // A modal window stays open until it closes itself (Form::Close) or `modalOpenFor` passes.
  void ShowModal(Form& form) override {
    modalShown.push_back(&form);
    form.clearCloseRequest();
    loop_.runUntil([&form] { return form.CloseRequested(); }, modalOpenFor);
  }
  void Terminate() override {
    terminated = true;
    loop_.quit();
  }

  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.text);
    return texts;
  }

  std::vector<ShownBox> boxes;
  std::vector<Form*> modalShown;
  Millis boxOpenFor{0};
  Millis modalOpenFor{0};
  bool terminated = false;

 private:
  VirtualEventLoop& loop_;
  std::string exeName_;
};

}  // namespace zonbel::test
