#pragma once
// Where a window opens: centred on its screen the first time, then where it was last.
#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

namespace zonbel::ui {

void CentreOnScreen(QWidget& window);

class RememberedPlace {
 public:
  enum class Keep { Position, PositionAndSize };
  explicit RememberedPlace(Keep keep) : keep_(keep) {}

  // Before showing: the last place (and size), or the centre of the screen the first time.
  void restore(QWidget& window) const;
  // After closing.
  void remember(const QWidget& window);

 private:
  Keep keep_;
  std::optional<QPoint> position_;
  std::optional<QSize> size_;
};

}  // namespace zonbel::ui
