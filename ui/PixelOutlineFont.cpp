/*
 * Builds a complete TrueType file in memory from one size of a bitmap font. readStrike collects
 * the lit pixels of each character as horizontal runs, glyphData turns each run into a rectangular
 * contour, and the table functions and assemble wrap the outlines in the tables a font needs.
 * Glyph numbers tie it together: a glyph's place in Strike::glyphs is its number in the character
 * map, the offsets and the metrics alike, so that order must not change between the steps.
 */
#include "ui/PixelOutlineFont.h"

#include <QImage>
#include <QRawFont>
#include <QRect>
#include <algorithm>
#include <map>
#include <vector>

#include "components/CodePage1252.h"
#include "ui/TrueTypeTables.h"

namespace zonbel::ui {

namespace {

using truetype::Table;

// Font units to one bitmap pixel. With the em set to pixelSize times this, a strike of 13 pixels
// has an em of 832 units, and each bitmap pixel fills one screen pixel at size 13.
constexpr int kUnitsPerPixel = 64;

struct Glyph {
  int advance = 0;           // in pixels
  std::vector<QRect> lit;    // runs of lit pixels, x right and y up from the origin
};

// Glyph 0 is there from the start, blank and without width, so real characters count from 1. The
// map keeps the codes in ascending order, which cmapTable relies on.
struct Strike {
  int ascent = 0, descent = 0;
  int underline = 1, thickness = 1;  // below the baseline, in pixels
  std::map<int, int> glyphOfCode;  // character code to glyph number (1 on; 0 is .notdef)
  std::vector<Glyph> glyphs{Glyph{}};
};

// Cuts each image row into runs of pixels at least half opaque. Image rows count downwards and
// font rows upwards, hence the sign change and the extra 1: with the top left at y -7, row 0
// becomes font row 6, the one between heights 6 and 7.
std::vector<QRect> litRuns(const QImage& image, QPoint topLeft) {
  std::vector<QRect> runs;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width();) {
      if (qAlpha(image.pixel(x, y)) < 128) {
        ++x;
        continue;
      }
      int end = x;
      while (end < image.width() && qAlpha(image.pixel(end, y)) >= 128) ++end;
      // One pixel row, from x to end, with y going up from the baseline.
      runs.emplace_back(topLeft.x() + x, -(topLeft.y() + y) - 1, end - x, 1);
      x = end;
    }
  }
  return runs;
}

Strike readStrike(const QRawFont& font) {
  Strike strike;
  strike.ascent = qRound(font.ascent());
  strike.descent = qRound(font.descent());
  strike.underline = qRound(font.underlinePosition());
  strike.thickness = std::max(1, qRound(font.lineThickness()));
  // The characters of the fields' code page, which has € ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” •
  // – — ˜ ™ š › œ ž Ÿ where Latin-1 has control characters.
  for (int byte = 32; byte < 256; ++byte) {
    const char32_t code = CharacterOf1252(static_cast<unsigned char>(byte));
    // Control characters get no glyph.
    if (code < 32 || (code >= 127 && code < 160)) continue;
    const QList<quint32> indexes =
        font.glyphIndexesForString(QString(QChar(static_cast<char16_t>(code))));
    // Index 0 means that the font lacks the character; it stays out of the map instead of getting
    // a blank glyph of its own.
    if (indexes.isEmpty() || indexes[0] == 0) continue;
    Glyph glyph;
    glyph.advance = qRound(font.advancesForGlyphIndexes(indexes)[0].x());
    const QImage image = font.alphaMapForGlyph(indexes[0], QRawFont::PixelAntialiasing)
                             .convertToFormat(QImage::Format_ARGB32);
    // The box places the image relative to the glyph's origin, with y negative above the baseline.
    const QRectF box = font.boundingRect(indexes[0]);
    glyph.lit = litRuns(image, QPoint(qRound(box.left()), qRound(box.top())));
    // The number is the list's size before the glyph is added, so this has to come before the
    // push_back.
    strike.glyphOfCode[static_cast<int>(code)] = int(strike.glyphs.size());
    strike.glyphs.push_back(std::move(glyph));
  }
  return strike;
}

// With y going up, top() is the lowest row and bottom() the highest. A glyph without lit pixels
// gives a null rectangle, whose left() and right() + 1 are both 0.
QRect bounds(const Glyph& glyph) {
  QRect all;
  for (const QRect& run : glyph.lit) all |= run;
  return all;
}

// One closed square path per run, clockwise, all points on the curve.
QByteArray glyphData(const Glyph& glyph) {
  // A blank such as the space has no data at all; its two offsets in loca are then equal, which
  // marks a glyph without outline.
  if (glyph.lit.empty()) return {};
  const QRect box = bounds(glyph);
  const int u = kUnitsPerPixel;
  Table t;
  const truetype::GlyphHeader header{.numberOfContours = int(glyph.lit.size()),
                                     .xMin = box.left() * u,
                                     .yMin = box.top() * u,
                                     .xMax = (box.right() + 1) * u,
                                     .yMax = (box.bottom() + 1) * u};
  header.writeTo(t);
  // Each contour's last point: four points a square.
  for (std::size_t i = 0; i < glyph.lit.size(); ++i) t.u16(int(i * 4 + 3));
  const int instructionLength = 0;
  t.u16(instructionLength);
  for (std::size_t i = 0; i < glyph.lit.size() * 4; ++i)
    t.bytes(QByteArray(1, truetype::kOnCurvePoint));
  std::vector<QPoint> points;
  for (const QRect& run : glyph.lit) {
    // QRect's right() is the last pixel inside, hence the + 1. A run of three pixels from x 1 in
    // row 6 spans 64 to 256 across and 384 to 448 up.
    const int left = run.left() * u, right = (run.right() + 1) * u;
    const int bottom = run.top() * u, top = (run.top() + 1) * u;
    points.insert(points.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
  }
  // The format wants all x values and then all y values, each as the difference from the point
  // before, the first from the origin. The run above gives x 64, 192, 0, -192 and y 448, 0, -64,
  // 0.
  QPoint last(0, 0);
  for (QPoint p : points) t.u16(p.x() - last.x()), last.setX(p.x());
  for (QPoint p : points) t.u16(p.y() - last.y()), last.setY(p.y());
  // Padding to four bytes keeps the next glyph's offset aligned.
  QByteArray data = t.data();
  while (data.size() % 4) data.append('\0');
  return data;
}

QByteArray utf16(const QString& text) {
  Table t;
  for (QChar c : text) t.u16(c.unicode());
  return t.data();
}

QByteArray nameTable(const QString& family) {
  QString postScript = family;
  // A PostScript name may not contain spaces.
  postScript.remove(QLatin1Char(' '));
  const std::pair<int, QString> names[] = {{truetype::kFamilyName, family},
                                           {truetype::kSubfamilyName, QStringLiteral("Regular")},
                                           {truetype::kFullName, family},
                                           {truetype::kPostScriptName, postScript}};
  Table records, strings;
  for (const auto& [id, text] : names) {
    const QByteArray encoded = utf16(text);
    // The offset is taken before the text is appended. For a family name of six letters, "Regular"
    // starts at byte 12 and the full name at 26.
    truetype::NameRecord{.nameId = id, .length = int(encoded.size()), .offset = strings.size()}
        .writeTo(records);
    strings.bytes(encoded);
  }
  const int format = 0;
  return Table()
      .u16(format)
      .u16(int(std::size(names)))
      .u16(truetype::kNameHeaderSize + records.size())  // where the strings start
      .bytes(records.data())
      .bytes(strings.data())
      .data();
}

QByteArray cmapTable(const Strike& strike) {
  std::vector<std::pair<int, int>> codes(strike.glyphOfCode.begin(), strike.glyphOfCode.end());
  // The format requires a last segment for 0xFFFF; its delta of 1 wraps round to glyph 0.
  codes.emplace_back(0xFFFF, 0);
  const int segments = int(codes.size());
  Table ends, starts, deltas, ranges;
  for (auto [code, glyph] : codes) {
    ends.u16(code);
    starts.u16(code);
    // Each character is a segment of its own, and code plus delta, modulo 65536, is the glyph. For
    // code 65 and glyph 34 the delta is 65505.
    deltas.u16(code == 0xFFFF ? 1 : (glyph - code) & 0xFFFF);
    ranges.u16(0);
  }
  // Twice the largest power of two not above the number of segments, and its exponent.
  int searchRange = 2, selector = 0;
  while (searchRange * 2 <= segments * 2) searchRange *= 2, ++selector;
  Table sub;
  const int arraysSize = 2 + segments * 4 * 2;  // the pad and four arrays of 16-bit values
  // The search fields let a reader halve its way through the segments. For 190 segments
  // searchRange is 256, entrySelector 7 and rangeShift 124.
  truetype::SegmentMapHeader{.length = truetype::kSegmentMapHeaderSize + arraysSize,
                             .segCountX2 = segments * 2,
                             .searchRange = searchRange,
                             .entrySelector = selector,
                             .rangeShift = segments * 2 - searchRange}
      .writeTo(sub);
  sub.bytes(ends.data())
      .u16(truetype::kReservedPad)
      .bytes(starts.data())
      .bytes(deltas.data())
      .bytes(ranges.data());
  Table cmap;
  truetype::CharacterMapHeader{}.writeTo(cmap);
  return cmap.bytes(sub.data()).data();
}

QByteArray assemble(const std::map<QByteArray, QByteArray>& tables) {
  const int count = int(tables.size());
  // The largest power of two not above the number of tables, and its exponent.
  int searchRange = 1, selector = 0;
  while (searchRange * 2 <= count) searchRange *= 2, ++selector;
  Table directory;
  const int record = truetype::kTableRecordSize;
  truetype::OffsetTable{.numTables = count,
                        .searchRange = searchRange * record,
                        .entrySelector = selector,
                        .rangeShift = count * record - searchRange * record}
      .writeTo(directory);
  QByteArray body;
  const int start = truetype::kOffsetTableSize + record * count;
  // The map hands out the tags in byte order, as the directory must list them, so "OS/2" comes
  // before "cmap".
  for (const auto& [tag, data] : tables) {
    QByteArray padded = data;
    while (padded.size() % 4) padded.append('\0');
    // The checksum covers the padding, while the directory records the length without it.
    const quint32 sum = truetype::TableChecksum(padded.constData(), padded.size());
    directory.bytes(tag).u32(sum).u32(quint32(start + body.size())).u32(quint32(data.size()));
    body += padded;
  }
  return directory.data() + body;
}

}  // namespace

QByteArray PixelOutlineFont(const QString& bitmapFontFile, int pixelSize, const QString& family) {
  const QRawFont font(bitmapFontFile, pixelSize, QFont::PreferNoHinting);
  // An unreadable file, or a font that opens at another size than the one asked for, gives empty
  // data.
  if (!font.isValid() || qRound(font.pixelSize()) != pixelSize) return {};
  const Strike strike = readStrike(font);
  const int u = kUnitsPerPixel, glyphs = int(strike.glyphs.size());
  QByteArray glyf;
  Table loca, hmtx;
  int widest = 0, maxPoints = 0, maxContours = 0;
  QRect all;
  for (const Glyph& glyph : strike.glyphs) {
    // Each offset is noted before its glyph is appended. The one added after the loop closes the
    // last glyph, as a glyph's length is the difference between two neighbouring offsets.
    loca.u32(quint32(glyf.size()));
    glyf += glyphData(glyph);
    // The left bearing equals the outline's xMin, so the glyph is drawn where its pixels lay.
    hmtx.u16(glyph.advance * u).u16(bounds(glyph).left() * u);
    widest = std::max(widest, glyph.advance);
    maxContours = std::max(maxContours, int(glyph.lit.size()));
    maxPoints = std::max(maxPoints, int(glyph.lit.size()) * 4);
    all |= bounds(glyph);
  }
  loca.u32(quint32(glyf.size()));
  const int ascent = strike.ascent * u, descent = strike.descent * u;
  truetype::Head head;
  head.unitsPerEm = pixelSize * u;
  head.xMin = all.left() * u;
  head.yMin = all.top() * u;
  head.xMax = (all.right() + 1) * u;
  head.yMax = (all.bottom() + 1) * u;
  truetype::HorizontalHeader horizontal;
  horizontal.ascender = ascent;
  // Measured upwards from the baseline, so a descent is negative here and in sTypoDescender;
  // usWinDescent takes it as a positive distance.
  horizontal.descender = -descent;
  horizontal.advanceWidthMax = widest * u;
  horizontal.xMaxExtent = (all.right() + 1) * u;
  horizontal.numberOfHMetrics = glyphs;
  truetype::MaximumProfile profile;
  profile.numGlyphs = glyphs;
  profile.maxPoints = maxPoints;
  profile.maxContours = maxContours;
  truetype::Os2 os2;
  os2.xAvgCharWidth = widest * u / 2;
  os2.sTypoAscender = ascent;
  os2.sTypoDescender = -descent;
  os2.usWinAscent = ascent;
  os2.usWinDescent = descent;
  truetype::PostScript post;
  post.underlinePosition = -strike.underline * u;
  post.underlineThickness = strike.thickness * u;
  std::map<QByteArray, QByteArray> tables;
  tables["head"] = head.data();
  tables["hhea"] = horizontal.data();
  tables["maxp"] = profile.data();
  tables["OS/2"] = os2.data();
  tables["hmtx"] = hmtx.data();
  tables["cmap"] = cmapTable(strike);
  tables["loca"] = loca.data();
  tables["glyf"] = glyf;
  tables["name"] = nameTable(family);
  tables["post"] = post.data();
  return assemble(tables);
}

}  // namespace zonbel::ui
