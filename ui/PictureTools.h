#pragma once
// What the program's pictures are made with: the sixteen colours of the classic palette,
// the rule that a button picture's lower-left pixel names its transparent colour, and the
// greyed twin that a button shows while it is disabled.
#include <QColor>
#include <QIcon>
#include <QImage>

namespace zonbel::ui {

enum class Classic16 {
  Black, Maroon, Green, Olive, Navy, Purple, Teal, Silver,
  Grey, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White
};
QColor Colour(Classic16 colour);

// An empty picture of the given size, filled with `background`.
QImage Canvas(int width, int height, Classic16 background);

// The picture with every pixel of its lower-left pixel's colour made transparent.
QImage LowerLeftTransparent(const QImage& picture);

// Light from the upper left: the shape's pixels that face the background upwards or to the
// left turn `light`, background pixels just below or right of the shape turn `shadow`.
QImage Embossed(const QImage& picture, Classic16 light, Classic16 shadow);

// The disabled look: the shape in white one pixel to the right and down, then in grey on top,
// on the same background.
QImage GreyedTwin(const QImage& glyph);

// The two images side by side, normal first, as a button's picture holds them.
QImage SideBySide(const QImage& normal, const QImage& greyed);

// A button's icon from its two-image picture: the left half normal, the right half disabled,
// each with its lower-left colour transparent.
QIcon ButtonIcon(const QImage& twoImages);

}  // namespace zonbel::ui
