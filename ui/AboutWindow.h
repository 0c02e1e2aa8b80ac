#pragma once
// The About window: the skyline picture, the name, the version and a few words on a raised
// blue panel in a navy window, and an OK button. Its widgets bear the names of the About
// form's controls (ProductName, Version, Comments, OKButton).
#include "ui/ClassicDialog.h"

namespace zonbel::ui {

class ClassicPanel;

class AboutWindow : public ClassicDialog {
 public:
  explicit AboutWindow(QWidget* parent = nullptr);

 private:
  ClassicPanel* addPanel();
  void addTexts(QWidget& panel);
  void addOkButton();
};

}  // namespace zonbel::ui
