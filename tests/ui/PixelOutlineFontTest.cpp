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

}  // namespace
}  // namespace zonbel::ui
