#pragma once
// A control of a form: visibility, focus and the hooks the form library offers. The ui layer
// mirrors each control onto a widget by subscribing to its changes.
#include <functional>
#include <string>
#include <vector>

namespace zonbel {

class Form;

class Control {
 public:
  Control(Form& owner, std::string name, bool tabStop);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  bool TabStop() const { return tabStop_; }
  bool Visible() const { return visible_; }
  // Hiding the focused control takes the focus away from it (see Form).
  void setVisible(bool visible);
  void Show() { setVisible(true); }
  void Hide() { setVisible(false); }
  bool Focused() const;
  // Gives this control the focus; the control that loses it runs its OnExit.
  void SetFocus();

  // Runs when the focus leaves the control.
  std::function<void()> OnExit;

  // For the ui layer: `listener` runs after every change of one of the control's properties.
  void subscribe(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

 protected:
  void changed();

 private:
  Form& owner_;
  std::string name_;
  bool tabStop_;
  bool visible_ = true;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace zonbel
