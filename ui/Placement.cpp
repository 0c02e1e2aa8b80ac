#include "ui/Placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace zonbel::ui {

void CentreOnScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // A native window knows its frame, where the platform can tell it before the first showing.
  window.winId();
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

void RememberedPlace::restore(QWidget& window) const {
  if (size_) window.resize(*size_);
  if (position_)
    window.move(*position_);
  else
    CentreOnScreen(window);
}

void RememberedPlace::remember(const QWidget& window) {
  position_ = window.pos();
  if (keep_ == Keep::PositionAndSize) size_ = window.size();
}

}  // namespace zonbel::ui
