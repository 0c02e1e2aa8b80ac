// The program's pictures: their sizes, the transparent colour taken from the lower-left pixel,
// and the greyed twins of the button pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <set>

#include "ui/PictureTools.h"
#include "ui/Pictures.h"

namespace zonbel::test {
namespace {

using ui::Classic16;
using ui::Colour;

// Draws each picture by calling its function and examines the result pixel by pixel, with no
// window involved. A table pairs the functions with the expected sizes, and the first two tests
// run over it. The other two look at the pictures made of two halves, the normal image on the left
// and its greyed twin on the right, and at the icon built from them.
struct Picture {
  const char* name;
  std::function<QImage()> draw;
  QSize size;
};

const Picture kPictures[] = {{"plug icon", ui::PlugIcon, {32, 32}},
                             {"check", ui::CheckPicture, {36, 18}},
                             {"abort", ui::AbortPicture, {32, 16}},
                             {"skyline", ui::SkylinePicture, {32, 32}}};

// Alpha is part of the value, so one colour at two opacities counts as two.
std::set<QRgb> coloursOf(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return colours;
}

TEST(Pictures, EachHasItsSizeAndOnlyTheSixteenColours) {
  std::set<QRgb> classic;
  // The colours are numbered 0 to 15, which lets the loop cast each number to the enumeration.
  for (int c = 0; c < 16; ++c) classic.insert(Colour(static_cast<Classic16>(c)).rgb());
  for (const Picture& picture : kPictures) {
    QImage image = picture.draw();
    EXPECT_EQ(image.size(), picture.size) << picture.name;
    for (QRgb colour : coloursOf(image.convertToFormat(QImage::Format_ARGB32))) {
      // A fully transparent pixel passes whatever colour lies beneath it.
      EXPECT_TRUE(qAlpha(colour) == 0 || classic.count(colour)) << picture.name;
    }
  }
}

TEST(Pictures, TheLowerLeftColourIsDrawnTransparentAndNothingElse) {
  for (const Picture& picture : kPictures) {
    QImage drawn = picture.draw().convertToFormat(QImage::Format_ARGB32);
    QImage shown = ui::LowerLeftTransparent(drawn);
    const QRgb paper = drawn.pixel(0, drawn.height() - 1);
    int opaque = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        // Tested in both directions: each pixel of the paper colour has to become transparent, and
        // no other pixel may.
        EXPECT_EQ(qAlpha(shown.pixel(x, y)) == 0, drawn.pixel(x, y) == paper) << picture.name;
        opaque += qAlpha(shown.pixel(x, y)) == 255;
      }
    }
    EXPECT_EQ(qAlpha(shown.pixel(0, shown.height() - 1)), 0) << picture.name;
    // Guards against a picture that is nearly all paper: at 32 by 32, more than 128 pixels have to
    // be opaque.
    EXPECT_GT(opaque, drawn.width() * drawn.height() / 8) << picture.name;
  }
}

TEST(Pictures, TheGreyedTwinIsTheSameShapeInGreyAndWhite) {
  for (auto draw : {ui::CheckPicture, ui::AbortPicture}) {
    QImage both = draw();
    int half = both.width() / 2;
    QImage normal = both.copy(0, 0, half, both.height());
    QImage greyed = both.copy(half, 0, half, both.height());
    // The paper colour comes from the normal half, and the greyed half has to use the same one.
    const QRgb paper = normal.pixel(0, normal.height() - 1);
    std::set<QRgb> expected{paper, Colour(Classic16::Grey).rgb(), Colour(Classic16::White).rgb()};
    EXPECT_EQ(coloursOf(greyed), expected);
    for (int y = 0; y < normal.height(); ++y) {
      for (int x = 0; x < normal.width(); ++x) {
        // Wherever the normal image is drawn, its twin has to be grey. White can therefore stand
        // only where the normal image has paper.
        EXPECT_TRUE(normal.pixel(x, y) == paper || greyed.pixel(x, y) == Colour(Classic16::Grey).rgb())
            << x << "," << y;
      }
    }
  }
}

TEST(Pictures, TheButtonIconHasANormalAndADisabledImage) {
  QIcon icon = ui::ButtonIcon(ui::CheckPicture());
  QImage normal = icon.pixmap(QSize(18, 18), QIcon::Normal).toImage();
  QImage disabled = icon.pixmap(QSize(18, 18), QIcon::Disabled).toImage();
  // One half of the 36 by 18 picture, not the whole of it squeezed into the icon.
  EXPECT_EQ(normal.size(), QSize(18, 18));
  EXPECT_NE(normal, disabled);
  // Row 17 is the last of 18, so this is the lower-left pixel, which has to be transparent in the
  // disabled image too.
  EXPECT_EQ(qAlpha(disabled.pixel(0, 17)), 0);
}

}  // namespace
}  // namespace zonbel::test
