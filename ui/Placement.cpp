#include "ui/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

#include "ui/WindowFrame.h"

namespace zonbel::ui {

namespace {

using Placing = std::function<void(QWidget& window, const QMargins& frame)>;

// The frame the window manager put round the last window it framed.
QMargins& lastFrame() {
  static QMargins frame;
  return frame;
}

// The window's frame, where it is on the screen; before that, the last one seen.
QMargins frameFor(const QWidget& window) {
  return window.isVisible() ? WindowFrame(window) : lastFrame();
}

// The window's own place is set, not its frame's: that one Qt would reckon with the frame it
// has heard of, which may not be the frame the window has.
void putFrameAt(QWidget& window, const QPoint& frameTopLeft, const QMargins& frame) {
  window.setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window.size()));
}

void centre(QWidget& window, const QMargins& frame, std::optional<QSize> outerSize) {
  if (outerSize) window.resize(outerSize->shrunkBy(frame).expandedTo(window.minimumSize()));
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect framed(QPoint(0, 0), window.size().grownBy(frame));
  framed.moveCenter(screen->availableGeometry().center());
  putFrameAt(window, framed.topLeft(), frame);
}

// Follows one showing of the window: once it is exposed, on its activation and whenever the
// window manager tells a new frame (which it may do after the window is up), the window is
// placed again if its frame is not the one it was placed with. It goes when the window is
// hidden.
class PlaceWhenFramed : public QObject {
 public:
  PlaceWhenFramed(QWidget& window, const QMargins& placedWith, Placing placing)
      : QObject(&window),
        window_(window),
        placedWith_(placedWith),
        placing_(std::move(placing)),
        watch_(WatchFrame(window, [this] { placeAgain(); })) {
    window.windowHandle()->installEventFilter(this);
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool exposed = watched == window_.windowHandle() && event->type() == QEvent::Expose &&
                         window_.windowHandle()->isExposed();
    if (exposed || (watched == &window_ && event->type() == QEvent::WindowActivate)) placeAgain();
    if (watched == &window_ && event->type() == QEvent::Hide) deleteLater();
    return false;
  }

 private:
  void placeAgain() {
    const QMargins frame = WindowFrame(window_);
    lastFrame() = frame;
    if (frame == placedWith_) return;
    placedWith_ = frame;
    placing_(window_, frame);
  }

  QWidget& window_;
  QMargins placedWith_;
  Placing placing_;
  std::unique_ptr<QObject> watch_;
};

// Places the window now, with the frame it has or will likely have, and again once shown.
void placeFramed(QWidget& window, const Placing& placing) {
  window.winId();  // the native window, whose exposure tells when the frame is there
  const QMargins frame = frameFor(window);
  placing(window, frame);
  if (!window.isVisible()) new PlaceWhenFramed(window, frame, placing);
}

}  // namespace

void CentreOnScreen(QWidget& window, std::optional<QSize> outerSize) {
  placeFramed(window, [outerSize](QWidget& placed, const QMargins& frame) {
    centre(placed, frame, outerSize);
  });
}

QPoint FramePosition(const QWidget& window) {
  const QMargins frame = frameFor(window);
  return window.geometry().topLeft() - QPoint(frame.left(), frame.top());
}

void RememberedPlace::restore(QWidget& window) const {
  if (size_) window.resize(*size_);
  if (!position_) {
    CentreOnScreen(window, outerSize_);
    return;
  }
  placeFramed(window, [at = *position_](QWidget& placed, const QMargins& frame) {
    putFrameAt(placed, at, frame);
  });
}

void RememberedPlace::remember(const QWidget& window) {
  position_ = FramePosition(window);
  if (keep_ == Keep::PositionAndSize) size_ = window.size();
}

}  // namespace zonbel::ui
