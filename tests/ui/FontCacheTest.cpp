// The outline fonts kept in the cache folder: made and written at the first call, read at the
// next, made anew for a changed font file or an unreadable entry, and made all the same where
// nothing can be written.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/support/TempDir.h"
#include "ui/FontCache.h"
#include "ui/PixelOutlineFont.h"

namespace zonbel::ui {
namespace {

const QString kWineSansSerif = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
const QString kFamily = QStringLiteral("Cache Test");

class FontCache : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kWineSansSerif))
      GTEST_SKIP() << "the look-alike fonts (fonts-wine) are missing";
    ASSERT_TRUE(QFile::copy(kWineSansSerif, source));
    made = PixelOutlineFont(source, 13, kFamily);
    ASSERT_FALSE(made.isEmpty());
  }
  QByteArray cached() { return CachedPixelOutlineFont(source, 13, kFamily, folder); }
  QStringList entries() const { return QDir(folder).entryList(QDir::Files); }
  void overwriteEntry(const QByteArray& data) {
    QFile entry(QDir(folder).filePath(entries().value(0)));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entry.write(data);
  }

  test::TempDir tempDir{"zonbel-font-cache"};
  QString root = QString::fromStdString(tempDir.path().string());
  QString source = root + QStringLiteral("/ms_sans_serif.ttf");
  QString folder = root + QStringLiteral("/cache/zonbel/fonts");
  QByteArray made;
};

TEST_F(FontCache, TheFirstCallMakesAndKeepsItTheNextReadsIt) {
  EXPECT_EQ(cached(), made);
  ASSERT_EQ(entries().size(), 1);
  // What the entry holds is what comes back: another valid font put there shows it is read.
  const QByteArray other = PixelOutlineFont(source, 13, QStringLiteral("Other Family"));
  overwriteEntry(other);
  EXPECT_EQ(cached(), other);
}

TEST_F(FontCache, AnUnreadableEntryIsMadeAnewAndWrittenAgain) {
  cached();
  overwriteEntry("not a font");
  EXPECT_EQ(cached(), made);
  // Cut short, or one byte of a glyph changed.
  overwriteEntry(made.left(made.size() / 3));
  EXPECT_EQ(cached(), made);
  overwriteEntry(made.left(made.size() - 4));
  EXPECT_EQ(cached(), made);
  QByteArray damaged = made;
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
  overwriteEntry(damaged);
  EXPECT_EQ(cached(), made);
  QFile entry(QDir(folder).filePath(entries().value(0)));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_EQ(entry.readAll(), made);
}

TEST_F(FontCache, AChangedFontFileIsMadeAnewAndReplacesTheOldEntry) {
  cached();
  const QStringList before = entries();
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                               QFileDevice::FileModificationTime));
  file.close();
  overwriteEntry("stale");  // were the old entry read, this would come back or fail
  EXPECT_EQ(cached(), made);
  ASSERT_EQ(entries().size(), 1);
  EXPECT_NE(entries(), before);
}

TEST_F(FontCache, WhereNothingCanBeWrittenTheFontIsMadeAllTheSame) {
  QFile blocker(root + QStringLiteral("/cache"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would go
  blocker.close();
  EXPECT_EQ(cached(), made);
  EXPECT_TRUE(
      CachedPixelOutlineFont(root + QStringLiteral("/none.ttf"), 13, kFamily, folder).isEmpty());
}

}  // namespace
}  // namespace zonbel::ui
