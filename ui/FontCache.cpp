#include "ui/FontCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include "ui/PixelOutlineFont.h"
#include "ui/TrueTypeTables.h"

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

quint32 bigEndianAt(const QByteArray& data, qsizetype offset) {
  return qFromBigEndian<quint32>(data.constData() + offset);
}

// Whether every table the directory names lies inside the data and adds up to its checksum,
// as PixelOutlineFont writes them: a cut or damaged entry fails, at a fraction of the cost of
// having a font engine read it.
bool whole(const QByteArray& data) {
  constexpr qsizetype kDirectory = truetype::kOffsetTableSize;
  constexpr qsizetype kRecord = truetype::kTableRecordSize;
  if (data.size() < kDirectory) return false;
  const qsizetype tables = qFromBigEndian<quint16>(data.constData() + 4);
  if (tables == 0 || data.size() < kDirectory + tables * kRecord) return false;
  for (qsizetype i = 0; i < tables; ++i) {
    const qsizetype record = kDirectory + i * kRecord;
    const quint32 checksum = bigEndianAt(data, record + 4);
    const qsizetype offset = bigEndianAt(data, record + 8);
    const qsizetype padded = (qsizetype(bigEndianAt(data, record + 12)) + 3) / 4 * 4;
    if (offset % 4 || offset + padded > data.size()) return false;
    if (truetype::TableChecksum(data.constData() + offset, padded) != checksum) return false;
  }
  return true;
}

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray data = file.readAll();
  return whole(data) ? data : QByteArray();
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
  QByteArray data = readWhole(cacheFolder + QLatin1Char('/') + name);
  if (!data.isEmpty()) return data;
  data = PixelOutlineFont(bitmapFontFile, pixelSize, family);
  if (!data.isEmpty()) store(cacheFolder, name, prefixOf(family, pixelSize), data);
  return data;
}

}  // namespace zonbel::ui
