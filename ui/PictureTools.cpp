/*
 * Makes and alters small pictures pixel by pixel around one convention: the lower-left pixel's
 * colour is the background, and whatever differs from it is the shape. The changing functions
 * leave their argument alone and return a new picture, so they can be chained: emboss a drawing,
 * put its greyed twin beside it, and let ButtonIcon cut the halves apart again. A picture whose
 * background is read must have at least one pixel.
 */
#include "ui/PictureTools.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace zonbel::ui {

namespace {

bool inside(const QImage& picture, int x, int y) {
  return x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
}

QRgb background(const QImage& picture) { return picture.pixel(0, picture.height() - 1); }

// A place outside the picture counts as background, so a shape that touches the left or top border
// still gets its lit edge there.
bool isShape(const QImage& picture, int x, int y, QRgb paper) {
  return inside(picture, x, y) && picture.pixel(x, y) != paper;
}

}  // namespace

QColor Colour(Classic16 colour) {
  static constexpr std::array<QRgb, 16> kPalette{
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
      0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
  // The enum's order is the table's index: Navy, the fifth name, gives 0x000080.
  return QColor::fromRgb(kPalette[static_cast<std::size_t>(colour)]);
}

QImage Canvas(int width, int height, Classic16 background) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Colour(background));
  return picture;
}

QImage LowerLeftTransparent(const QImage& picture) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb paper = background(picture);
  for (int y = 0; y < result.height(); ++y)
    for (int x = 0; x < result.width(); ++x)
      if (picture.pixel(x, y) == paper) result.setPixel(x, y, qRgba(0, 0, 0, 0));
  return result;
}

QImage Embossed(const QImage& picture, Classic16 light, Classic16 shadow) {
  // The tests read the untouched picture and only the copy is painted. Otherwise a fresh shadow
  // pixel would count as shape and spread the shadow onwards.
  QImage result = picture;
  const QRgb paper = background(picture);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      bool shape = isShape(picture, x, y, paper);
      bool litEdge = !isShape(picture, x - 1, y, paper) || !isShape(picture, x, y - 1, paper);
      bool shaded = isShape(picture, x - 1, y, paper) || isShape(picture, x, y - 1, paper);
      if (shape && litEdge) result.setPixelColor(x, y, Colour(light));
      if (!shape && shaded) result.setPixelColor(x, y, Colour(shadow));
    }
  }
  return result;
}

QImage GreyedTwin(const QImage& glyph) {
  const QRgb paper = background(glyph);
  QImage twin(glyph.size(), QImage::Format_RGB32);
  twin.fill(paper);
  // All the white goes down before any grey, or one pixel's white would cover the grey of its
  // lower right neighbour.
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x)
      if (glyph.pixel(x, y) != paper && inside(glyph, x + 1, y + 1))
        twin.setPixelColor(x + 1, y + 1, Colour(Classic16::White));
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x)
      if (glyph.pixel(x, y) != paper) twin.setPixelColor(x, y, Colour(Classic16::Grey));
  return twin;
}

QImage SideBySide(const QImage& normal, const QImage& greyed) {
  QImage both(normal.width() + greyed.width(), normal.height(), QImage::Format_RGB32);
  QPainter painter(&both);
  painter.drawImage(0, 0, normal);
  painter.drawImage(normal.width(), 0, greyed);
  return both;
}

QIcon ButtonIcon(const QImage& twoImages) {
  const int half = twoImages.width() / 2;
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(LowerLeftTransparent(twoImages.copy(0, 0, half, twoImages.height()))),
                 QIcon::Normal);
  icon.addPixmap(
      QPixmap::fromImage(LowerLeftTransparent(twoImages.copy(half, 0, half, twoImages.height()))),
      QIcon::Disabled);
  return icon;
}

}  // namespace zonbel::ui
