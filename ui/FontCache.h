#pragma once
// The outline fonts made from the classic fonts' strikes, made once and kept: the first start
// makes each and writes it to the cache folder, named by the strike's file (its size and time
// of change) and the cell size, so that later starts read it and a changed font file is made
// anew. A cache that cannot be read or written only costs the making.
#include <QByteArray>
#include <QString>

namespace zonbel::ui {

// $XDG_CACHE_HOME/zonbel/fonts, or ~/.cache/zonbel/fonts.
QString FontCacheFolder();

// What PixelOutlineFont gives for these, from `cacheFolder` when it holds it.
QByteArray CachedPixelOutlineFont(const QString& bitmapFontFile, int pixelSize,
                                  const QString& family, const QString& cacheFolder);

}  // namespace zonbel::ui
