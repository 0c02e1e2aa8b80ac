#include "ui/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace zonbel::ui {

namespace {

// The frame the window manager put round the last window it framed.
QMargins& lastFrame() {
  static QMargins frame;
  return frame;
}

QMargins frameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry(), inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

void place(QWidget& window, const QMargins& frame, std::optional<QSize> outerSize) {
  if (outerSize)
    window.resize(outerSize->shrunkBy(frame).expandedTo(window.minimumSize()));
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect framed(QPoint(0, 0), window.size().grownBy(frame));
  framed.moveCenter(screen->availableGeometry().center());
  window.move(framed.topLeft());  // a window's position is its frame's
}

// Follows the window's first showing: once it is exposed, and again on its activation, it is
// placed with the frame it has by then, if that is not the frame it was last placed with
// (before the platform knows the frame it may take the frame's place for the window's own).
// It goes when the window is hidden.
class PlaceOnceFramed : public QObject {
 public:
  PlaceOnceFramed(QWidget& window, QMargins placedWith, std::optional<QSize> outerSize)
      : QObject(&window), window_(window), placedWith_(placedWith), outerSize_(outerSize) {
    window.windowHandle()->installEventFilter(this);
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool onScreen = watched == window_.windowHandle() && event->type() == QEvent::Expose &&
                          window_.windowHandle()->isExposed();
    if (onScreen || (watched == &window_ && event->type() == QEvent::WindowActivate))
      placeWithFrame(!exposed_);
    if (onScreen) exposed_ = true;
    if (watched == &window_ && event->type() == QEvent::Hide) deleteLater();
    return false;
  }

 private:
  void placeWithFrame(bool first) {
    const QMargins frame = frameOf(window_);
    lastFrame() = frame;
    if (!first && frame == placedWith_) return;
    placedWith_ = frame;
    place(window_, frame, outerSize_);
  }

  QWidget& window_;
  QMargins placedWith_;
  std::optional<QSize> outerSize_;
  bool exposed_ = false;
};

}  // namespace

void CentreOnScreen(QWidget& window, std::optional<QSize> outerSize) {
  window.winId();  // the native window, whose exposure tells when the frame is known
  const QMargins frame = window.isVisible() ? frameOf(window) : lastFrame();
  place(window, frame, outerSize);
  if (!window.isVisible()) new PlaceOnceFramed(window, frame, outerSize);
}

void RememberedPlace::restore(QWidget& window) const {
  if (size_) window.resize(*size_);
  if (position_)
    window.move(*position_);
  else
    CentreOnScreen(window, outerSize_);
}

void RememberedPlace::remember(const QWidget& window) {
  position_ = window.pos();
  if (keep_ == Keep::PositionAndSize) size_ = window.size();
}

}  // namespace zonbel::ui
