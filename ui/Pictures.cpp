/*
 * Draws four small pictures with QPainter on olive canvases. Olive serves only as the background,
 * and no drawing reaches the lower-left pixel, so that pixel can tell the picture tools what is
 * background. The icon and the skyline come back with the olive made transparent; the two button
 * pictures keep it and carry a greyed twin in their right half. Later strokes cover earlier ones,
 * so the order of drawing matters throughout.
 */
#include "ui/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "ui/PictureTools.h"

namespace zonbel::ui {

namespace {

// Pixel pictures: no smoothing, so every pixel is one of the sixteen colours.
void fill(QPainter& painter, const QRect& area, Classic16 colour) {
  painter.fillRect(area, Colour(colour));
}

// Clearing the brush leaves ellipses and paths as bare outlines.
void stroke(QPainter& painter, Classic16 colour, int width) {
  QPen pen(Colour(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
}

QImage checkMark() {
  QImage mark = Canvas(18, 18, Classic16::Olive);
  QPainter painter(&mark);
  stroke(painter, Classic16::Green, 3);
  painter.drawPolyline(QPolygon({QPoint(3, 9), QPoint(7, 13), QPoint(14, 4)}));
  painter.end();
  // Lime marks the edges facing up or left, and navy falls on the olive just below or right of the
  // mark.
  return Embossed(mark, Classic16::Lime, Classic16::Navy);
}

QImage prohibitedWarning() {
  QImage sign = Canvas(16, 16, Classic16::Olive);
  QPainter painter(&sign);
  fill(painter, QRect(7, 3, 2, 7), Classic16::Black);   // the exclamation mark's bar
  fill(painter, QRect(7, 11, 2, 2), Classic16::Black);  // and its dot
  // The red ring and bar come last and so run across the black mark.
  stroke(painter, Classic16::Red, 2);
  painter.drawEllipse(QRect(1, 1, 13, 13));
  painter.drawLine(QPoint(4, 4), QPoint(11, 11));
  return sign;
}

void drawPlug(QPainter& painter) {
  fill(painter, QRect(15, 1, 3, 7), Classic16::Black);  // the prongs, outlined
  fill(painter, QRect(22, 1, 3, 7), Classic16::Black);
  fill(painter, QRect(16, 2, 1, 6), Classic16::White);
  fill(painter, QRect(23, 2, 1, 6), Classic16::White);
  // The body starts at y 7 and covers the prongs' last row, which joins them to it.
  fill(painter, QRect(12, 7, 16, 11), Classic16::Black);  // the body
  fill(painter, QRect(13, 8, 14, 9), Classic16::Silver);
  fill(painter, QRect(13, 8, 14, 1), Classic16::White);
  // Grey after white: the upper right corner, shared by both edges, ends up grey.
  fill(painter, QRect(26, 8, 1, 9), Classic16::Grey);
  fill(painter, QRect(13, 16, 14, 1), Classic16::Grey);
  fill(painter, QRect(16, 18, 8, 3), Classic16::Black);  // the sleeve round the cable
  fill(painter, QRect(17, 18, 6, 2), Classic16::Grey);
}

void drawCable(QPainter& painter) {
  QPainterPath cable(QPointF(20, 21));
  cable.cubicTo(QPointF(20, 30), QPointF(10, 21), QPointF(3, 28));
  stroke(painter, Classic16::Black, 3);
  painter.drawPath(cable);
}

// Window rows lie three apart, so (x + y) % 3 stays the same down a column: it is lit throughout
// or dark throughout. In the first building column 4 stays dark (4 + 20 = 24) and column 6 is lit
// (6 + 20 = 26).
void drawBuildings(QPainter& painter) {
  struct Building {
    QRect body;
    Classic16 colour;
  };
  // The bodies stand side by side from x 3 to 28 and end at y 28, exactly the sky's width and last
  // row.
  const Building city[] = {{QRect(3, 18, 5, 11), Classic16::Black},
                           {QRect(8, 11, 5, 18), Classic16::Grey},
                           {QRect(13, 15, 4, 14), Classic16::Black},
                           {QRect(17, 8, 5, 21), Classic16::Teal},
                           {QRect(22, 16, 4, 13), Classic16::Grey},
                           {QRect(26, 20, 3, 9), Classic16::Black}};
  for (const Building& building : city) fill(painter, building.body, building.colour);
  // lit windows: every other storey of every other column
  for (const Building& building : city)
    for (int y = building.body.top() + 2; y < 27; y += 3)
      for (int x = building.body.left() + 1; x < building.body.right(); x += 2)
        if ((x + y) % 3 != 0) painter.fillRect(QRect(x, y, 1, 1), Colour(Classic16::Yellow));
}

void drawSky(QPainter& painter) {
  fill(painter, QRect(3, 3, 26, 26), Classic16::Navy);
  fill(painter, QRect(22, 5, 4, 4), Classic16::Yellow);  // the moon, a crescent
  fill(painter, QRect(21, 6, 1, 2), Classic16::Yellow);
  // Navy over the yellow square cuts the crescent, so it must follow it.
  fill(painter, QRect(23, 5, 3, 2), Classic16::Navy);
  for (QPoint star : {QPoint(5, 6), QPoint(10, 4), QPoint(14, 9), QPoint(18, 5), QPoint(27, 12),
                      QPoint(6, 13)})
    painter.fillRect(QRect(star, QSize(1, 1)), Colour(Classic16::White));
}

}  // namespace

QImage PlugIcon() {
  QImage icon = Canvas(32, 32, Classic16::Olive);
  QPainter painter(&icon);
  // The cable goes first, so that the plug's sleeve covers its upper end.
  drawCable(painter);
  drawPlug(painter);
  painter.end();
  return LowerLeftTransparent(icon);
}

QImage CheckPicture() {
  QImage mark = checkMark();
  return SideBySide(mark, GreyedTwin(mark));
}

QImage AbortPicture() {
  QImage sign = prohibitedWarning();
  return SideBySide(sign, GreyedTwin(sign));
}

QImage SkylinePicture() {
  // A margin of the transparent colour round the frame, so the rule for the lower-left
  // pixel takes nothing from the frame itself.
  QImage picture = Canvas(32, 32, Classic16::Olive);
  QPainter painter(&picture);
  // The sky later covers all but a border two pixels wide.
  fill(painter, QRect(1, 1, 30, 30), Classic16::Red);
  drawSky(painter);
  drawBuildings(painter);
  painter.end();
  return LowerLeftTransparent(picture);
}

}  // namespace zonbel::ui
