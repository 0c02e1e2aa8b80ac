#include "ui/ClassicFonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

namespace zonbel::ui {

namespace {

const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

struct Loaded {
  bool system = false;
  bool sansSerif = false;
};

Loaded& loaded() {
  static Loaded fonts;
  return fonts;
}

bool addFont(const QString& file) {
  // The .fon files beside these would load but draw as a fallback: only the TrueType ones.
  if (!QFileInfo::exists(kWineFonts + file)) return false;
  return QFontDatabase::addApplicationFont(kWineFonts + file) != -1;
}

// The look-alikes are bitmap fonts with a few fixed cells; asking for the cell's pixel size
// picks the strike drawn for that character height.
QFont classic(const char* family, int cellPixels, bool bold) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(cellPixels);
  font.setBold(bold);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// Widths measured against the designed label sizes: at these pixel sizes a plain sans serif
// keeps every caption inside the place laid out for it.
QFont standIn(int pixels, bool bold) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The look-alikes hold bitmaps of fixed pixel sizes only: on a scaled screen their glyphs
// would stay small while the layout grows round them. There the stand-ins, which scale with
// positions and sizes alike, keep the window as it is, only larger.
bool screenIsScaled() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen && !qFuzzyCompare(screen->devicePixelRatio(), 1.0);
}

}  // namespace

void LoadClassicFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  if (screenIsScaled()) return;
  loaded().system = addFont(QStringLiteral("system.ttf"));
  loaded().sansSerif = addFont(QStringLiteral("ms_sans_serif.ttf"));
}

bool HaveClassicFonts() { return loaded().system && loaded().sansSerif; }

QFont SystemFont() {
  return loaded().system ? classic("System", 16, true) : standIn(11, true);
}

QFont SansSerifFont() {
  return loaded().sansSerif ? classic("MS Sans Serif", 13, false) : standIn(10, false);
}

}  // namespace zonbel::ui
