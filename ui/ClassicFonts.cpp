#include "ui/ClassicFonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QString>

#include "ui/FontCache.h"

namespace zonbel::ui {

namespace {

const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

// The look-alikes hold bitmaps of fixed pixel sizes only, which would stay small on a
// scaled screen while the layout grows round them. Their strikes of the windows' cell
// sizes are loaded as outline fonts of one square per pixel instead: at 96 dots per inch
// they draw the very same pixels, on a screen scaled twice each pixel as two by two. The
// first start makes them; later ones read them from the cache (FontCache.h).
struct Classic {
  const char* file;
  int cellPixels;
  const char* family;
};
const Classic kSystem{"system.ttf", 16, "Zonbel System"};
const Classic kSansSerif{"ms_sans_serif.ttf", 13, "Zonbel MS Sans Serif"};

struct Loaded {
  bool system = false;
  bool sansSerif = false;
};

Loaded& loaded() {
  static Loaded fonts;
  return fonts;
}

bool addFont(const Classic& classic) {
  // The .fon files beside these would load but draw as a fallback: only the TrueType ones.
  const QString file = kWineFonts + QString::fromLatin1(classic.file);
  if (!QFileInfo::exists(file)) return false;
  const QByteArray outlines = CachedPixelOutlineFont(
      file, classic.cellPixels, QString::fromLatin1(classic.family), FontCacheFolder());
  return !outlines.isEmpty() && QFontDatabase::addApplicationFontFromData(outlines) != -1;
}

// The strikes' weight is in their pixels: the outline fonts are asked for as they are.
QFont classicFont(const Classic& classic) {
  QFont font(QString::fromLatin1(classic.family));
  font.setPixelSize(classic.cellPixels);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferNoHinting);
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

}  // namespace

void LoadClassicFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  loaded().system = addFont(kSystem);
  loaded().sansSerif = addFont(kSansSerif);
}

bool HaveClassicFonts() { return loaded().system && loaded().sansSerif; }

QFont SystemFont() { return loaded().system ? classicFont(kSystem) : standIn(11, true); }

QFont SansSerifFont() {
  return loaded().sansSerif ? classicFont(kSansSerif) : standIn(10, false);
}

}  // namespace zonbel::ui
