#pragma once
// A dialog window as the form library shows one modally: Escape does nothing (none of the
// program's windows has a cancel button), and it opens centred the first time and where it
// was last after that.
#include <QDialog>

#include "ui/ModalWindow.h"
#include "ui/Placement.h"

namespace zonbel::ui {

class ClassicDialog : public QDialog, public ModalWindow {
 public:
  // `outerSize`: the window's size with its frame, where the layout gives that one.
  ClassicDialog(QWidget* parent, RememberedPlace::Keep keep,
                std::optional<QSize> outerSize = std::nullopt);

  void runModal() override;
  void endModal() override { done(QDialog::Accepted); }

 protected:
  // Runs just before each showing.
  virtual void beforeShowing() {}
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RememberedPlace place_;
};

}  // namespace zonbel::ui
