// The outline copies of the classic fonts' strikes: they carry every character of the
// fields' code page that the strike draws, beyond Latin-1 too.
#include "ui/PixelOutlineFont.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRawFont>
#include <QString>
#include <ios>

namespace zonbel::ui {
namespace {

bool HasGlyph(const QRawFont& font, QChar character) {
  return font.glyphIndexesForString(QString(character)).value(0) != 0;
}

TEST(PixelOutlineFont, CarriesTheCodePagesCharactersThatTheStrikeDraws) {
  const QString file = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "the look-alike fonts (fonts-wine) are missing";
  const QRawFont strike(file, 13);
  const QRawFont outline(PixelOutlineFont(file, 13, QStringLiteral("Outline Test")), 13);
  ASSERT_TRUE(outline.isValid());
  // A letter, then the euro, curly quotes, dashes, trade mark and S caron of code page 1252.
  const QString characters =
      QString::fromUtf16(u"A\u00e9\u20ac\u2018\u2019\u201c\u201d\u2013\u2014\u2122\u0160");
  ASSERT_TRUE(HasGlyph(strike, QChar(0x20ac)));  // the look-alike has the euro
  for (QChar character : characters)
    EXPECT_EQ(HasGlyph(outline, character), HasGlyph(strike, character)) << "U+" << std::hex << static_cast<unsigned>(character.unicode());
}

// The header tables carry the strike's metrics: the outline at its cell size measures as the
// strike does, and scales by 64 units a pixel.
TEST(PixelOutlineFont, MeasuresAsTheStrikeDoes) {
  const std::pair<const char*, int> fonts[] = {{"/usr/share/wine/fonts/ms_sans_serif.ttf", 13},
                                               {"/usr/share/wine/fonts/system.ttf", 16}};
  for (const auto& [name, pixels] : fonts) {
    const QString file = QString::fromLatin1(name);
    if (!QFileInfo::exists(file)) GTEST_SKIP() << "the look-alike fonts (fonts-wine) are missing";
    const QRawFont strike(file, pixels);
    const QRawFont outline(PixelOutlineFont(file, pixels, QStringLiteral("Outline Test")), pixels);
    ASSERT_TRUE(outline.isValid()) << name;
    EXPECT_EQ(outline.unitsPerEm(), pixels * 64) << name;
    EXPECT_EQ(qRound(outline.ascent()), qRound(strike.ascent())) << name;
    EXPECT_EQ(qRound(outline.descent()), qRound(strike.descent())) << name;
    EXPECT_EQ(outline.familyName(), QStringLiteral("Outline Test")) << name;
    const QString text = QStringLiteral("Dialout To Pager In 04:59");
    const auto advances = [&text](const QRawFont& font) {
      qreal sum = 0;
      for (QPointF advance : font.advancesForGlyphIndexes(font.glyphIndexesForString(text)))
        sum += advance.x();
      return qRound(sum);
    };
    EXPECT_EQ(advances(outline), advances(strike)) << name;
  }
}

}  // namespace
}  // namespace zonbel::ui
