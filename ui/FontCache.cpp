#include "ui/FontCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRawFont>
#include <QSaveFile>
#include <QStandardPaths>

#include "ui/PixelOutlineFont.h"

namespace zonbel::ui {

namespace {

// Raised whenever PixelOutlineFont's output changes, so that no start reads an older making.
constexpr int kMaking = 1;

QString prefixOf(const QString& family, int pixelSize) {
  QString name = family;
  name.remove(QLatin1Char(' '));
  return name + QLatin1Char('-') + QString::number(pixelSize) + QLatin1Char('-');
}

QString entryName(const QFileInfo& source, int pixelSize, const QString& family) {
  return prefixOf(family, pixelSize) + QString::number(source.size()) + QLatin1Char('-') +
         QString::number(source.lastModified().toMSecsSinceEpoch()) + QStringLiteral("-m") +
         QString::number(kMaking) + QStringLiteral(".ttf");
}

QByteArray readValid(const QString& path, int pixelSize) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray data = file.readAll();
  return QRawFont(data, pixelSize).isValid() ? data : QByteArray();
}

// Written whole or not at all; the makings of older versions of the file go.
void store(const QString& folder, const QString& name, const QString& prefix,
           const QByteArray& data) {
  if (!QDir().mkpath(folder)) return;
  QSaveFile file(folder + QLatin1Char('/') + name);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) return;
  const QDir dir(folder);
  for (const QString& old : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files))
    if (old != name) QFile::remove(dir.filePath(old));
}

}  // namespace

QString FontCacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/zonbel/fonts");
}

QByteArray CachedPixelOutlineFont(const QString& bitmapFontFile, int pixelSize,
                                  const QString& family, const QString& cacheFolder) {
  const QFileInfo source(bitmapFontFile);
  if (!source.exists()) return {};
  const QString name = entryName(source, pixelSize, family);
  QByteArray data = readValid(cacheFolder + QLatin1Char('/') + name, pixelSize);
  if (!data.isEmpty()) return data;
  data = PixelOutlineFont(bitmapFontFile, pixelSize, family);
  if (!data.isEmpty()) store(cacheFolder, name, prefixOf(family, pixelSize), data);
  return data;
}

}  // namespace zonbel::ui
