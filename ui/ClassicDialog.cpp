/*
 * Restores the dialog's place before its modal loop and remembers it once the loop ends, and
 * swallows Escape, which QDialog would otherwise take as a reject.
 */
#include "ui/ClassicDialog.h"

#include <QKeyEvent>

namespace zonbel::ui {

ClassicDialog::ClassicDialog(QWidget* parent, RememberedPlace::Keep keep,
                             std::optional<QSize> outerSize)
    : QDialog(parent), place_(keep, outerSize) {}

void ClassicDialog::runModal() {
  place_.restore(*this);
  beforeShowing();
  exec();
  place_.remember(*this);
}

void ClassicDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zonbel::ui
