/*
 * Paints a framed one-line panel from the outside in: each ring is one pixel wide and hands the
 * smaller rectangle to the next. The setters store the state and schedule a repaint, and
 * paintEvent reads it back. captionArea must count the same rings that paintFrame draws, since the
 * background fill and the choice to skip the frame both rest on it.
 */
#include "ui/ClassicPanel.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

namespace zonbel::ui {

namespace {

// One ring of pixels, then the area inside it.
QRect edge(QPainter& painter, QRect area, const QColor& upperLeft, const QColor& lowerRight) {
  painter.setPen(upperLeft);
  painter.drawLine(area.topLeft(), area.topRight());
  painter.drawLine(area.topLeft(), area.bottomLeft());
  // Drawn second, so this colour owns the bottom-left and top-right corner pixels that both pairs
  // of lines share.
  painter.setPen(lowerRight);
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.topRight(), area.bottomRight());
  return area.adjusted(1, 1, -1, -1);
}

QRect bevel(QPainter& painter, QRect area, ClassicPanel::Bevel kind, const QPalette& colours) {
  if (kind == ClassicPanel::Bevel::None) return area;
  const QColor light = colours.color(QPalette::Light);
  const QColor dark = colours.color(QPalette::Dark);
  return kind == ClassicPanel::Bevel::Raised ? edge(painter, area, light, dark)
                                              : edge(painter, area, dark, light);
}

}  // namespace

ClassicPanel::ClassicPanel(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the background first, so each paint must cover all the pixels it is asked
  // for.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClassicPanel::setSingleBorder(bool on) {
  singleBorder_ = on;
  update();
}

void ClassicPanel::setBevels(Bevel outer, Bevel inner) {
  outer_ = outer;
  inner_ = inner;
  update();
}

void ClassicPanel::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update(captionArea());
  // A screen reader reads the caption as the panel's description and hears of each change.
  setAccessibleDescription(caption);
  QAccessibleEvent described(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&described);
  QAccessibleValueChangeEvent changed(this, caption);
  QAccessible::updateAccessibility(&changed);
}

QRect ClassicPanel::captionArea() const {
  const int border = singleBorder_ ? 2 : 0;
  const int bevels = (outer_ != Bevel::None ? 1 : 0) + (inner_ != Bevel::None ? 1 : 0);
  // With the single border and one bevel the ring is 2 + 1 = 3 pixels, so a panel of 100 by 20
  // leaves 94 by 14.
  const int ring = border + bevels;
  return rect().adjusted(ring, ring, -ring, -ring);
}

void ClassicPanel::paintFrame(QPainter& painter) const {
  const QPalette& colours = palette();
  QRect area = rect();
  if (singleBorder_) {
    // the sunken edge of a bordered control: grey and white outside, black and silver inside
    area = edge(painter, area, colours.color(QPalette::Dark), colours.color(QPalette::Light));
    area = edge(painter, area, colours.color(QPalette::Shadow), colours.color(QPalette::Midlight));
  }
  area = bevel(painter, area, outer_, colours);
  bevel(painter, area, inner_, colours);
}

void ClassicPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect inside = captionArea();
  // A repaint wholly inside the caption area skips the frame; one that touches a ring redraws them
  // all.
  if (!inside.contains(event->rect())) paintFrame(painter);
  painter.fillRect(inside, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

}  // namespace zonbel::ui
