#pragma once
// A bitmap font's strike turned into an outline font: each lit pixel becomes a square, so
// that the font scales with the screen and, at twice the size, draws every pixel as two by
// two, exactly as the strike would look enlarged.
#include <QByteArray>
#include <QString>

namespace zonbel::ui {

// The TrueType data of the strike of `bitmapFontFile` at `pixelSize`, named `family`; empty
// when the file holds no such strike.
QByteArray PixelOutlineFont(const QString& bitmapFontFile, int pixelSize, const QString& family);

}  // namespace zonbel::ui
