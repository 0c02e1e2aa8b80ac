#pragma once
// Where a window opens, frame included: centred on its screen the first time, then where it
// was last. A window manager frames a window only once it is on the screen, so a window is
// placed with the frame the last framed window had (none at first), and placed again as it
// shows if its own frame turns out otherwise.
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

namespace zonbel::ui {

// Centred with its frame. With an `outerSize`, the window is sized to it, frame included.
void CentreOnScreen(QWidget& window, std::optional<QSize> outerSize = std::nullopt);
// Where the window's frame is (its top left corner).
QPoint FramePosition(const QWidget& window);

class RememberedPlace {
 public:
  enum class Keep { Position, PositionAndSize };
  // `outerSize`: the size with the frame at the first showing, where the layout gives one.
  explicit RememberedPlace(Keep keep, std::optional<QSize> outerSize = std::nullopt)
      : keep_(keep), outerSize_(outerSize) {}

  // Before showing: the last place (and size), or the centre of the screen the first time.
  void restore(QWidget& window) const;
  // After closing.
  void remember(const QWidget& window);

 private:
  Keep keep_;
  std::optional<QSize> outerSize_;
  std::optional<QPoint> position_;
  std::optional<QSize> size_;
};

}  // namespace zonbel::ui
