/*
 * Wraps a base style and replaces two of its drawings: the bevel of a default push button and the
 * icons of the toolbar extension buttons. Every other control element and icon goes on to the base
 * style unchanged.
 */
#include "ui/ClassicStyle.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>

namespace zonbel::ui {

void ClassicStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (element == CE_PushButtonBevel && button && painter &&
      (button->features & QStyleOptionButton::DefaultButton)) {
    drawDefaultButtonBevel(*button, *painter, widget);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

// A one-pixel frame of the shadow colour on the button's edges, the ordinary bevel inside it.
void ClassicStyle::drawDefaultButtonBevel(const QStyleOptionButton& button, QPainter& painter,
                                          const QWidget* widget) const {
  const QRect all = button.rect;
  const QColor frame = button.palette.shadow().color();
  painter.fillRect(QRect(all.left(), all.top(), all.width(), 1), frame);
  // bottom() is top() + height() - 1, the last row inside the rectangle, so the frame stays on the
  // button's own pixels.
  painter.fillRect(QRect(all.left(), all.bottom(), all.width(), 1), frame);
  painter.fillRect(QRect(all.left(), all.top(), 1, all.height()), frame);
  painter.fillRect(QRect(all.right(), all.top(), 1, all.height()), frame);
  QStyleOptionButton inside = button;
  inside.rect = all.adjusted(1, 1, -1, -1);
  // Cleared on the copy only, so that the base style draws an ordinary bevel and adds no default
  // frame of its own inside this one.
  inside.features &= ~(QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton);
  QProxyStyle::drawControl(CE_PushButtonBevel, &inside, &painter, widget);
}

QIcon ClassicStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
  const bool horizontal = icon == SP_ToolBarHorizontalExtensionButton;
  if (!horizontal && icon != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(icon, option, widget);
  // A double chevron pointing where the items that did not fit went: right, or down.
  QPixmap chevron(8, 8);
  chevron.fill(Qt::transparent);
  QPainter painter(&chevron);
  painter.setPen(Qt::black);
  for (int arrow = 0; arrow < 2; ++arrow) {
    for (int step = 0; step < 4; ++step) {
      // Steps 0 to 3 give 0, 1, 1, 0 for the first arrow and 4, 5, 5, 4 for the second, while
      // across runs from 2 to 5: two small arrowheads, centred across the 8-pixel square.
      const int along = arrow * 4 + (step < 2 ? step : 3 - step);
      const int across = 2 + step;
      if (horizontal)
        painter.drawPoint(along, across);
      else
        painter.drawPoint(across, along);
    }
  }
  return QIcon(chevron);
}

}  // namespace zonbel::ui
