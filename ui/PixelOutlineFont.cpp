#include "ui/PixelOutlineFont.h"

#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <vector>

#include "components/CodePage1252.h"

namespace zonbel::ui {

namespace {

constexpr int kUnitsPerPixel = 64;

// Big-endian table data.
class Table {
 public:
  Table& u16(int value) { return put(quint16(value)); }
  Table& u32(quint32 value) { return put(value); }
  Table& bytes(const QByteArray& more) {
    data_ += more;
    return *this;
  }
  const QByteArray& data() const { return data_; }
  int size() const { return int(data_.size()); }

 private:
  template <class Value>
  Table& put(Value value) {
    char raw[sizeof(Value)];
    qToBigEndian(value, raw);
    data_.append(raw, sizeof raw);
    return *this;
  }
  QByteArray data_;
};

struct Glyph {
  int advance = 0;           // in pixels
  std::vector<QRect> lit;    // runs of lit pixels, x right and y up from the origin
};

struct Strike {
  int ascent = 0, descent = 0;
  int underline = 1, thickness = 1;  // below the baseline, in pixels
  std::map<int, int> glyphOfCode;  // character code to glyph number (1 on; 0 is .notdef)
  std::vector<Glyph> glyphs{Glyph{}};
};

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
    if (code < 32 || (code >= 127 && code < 160)) continue;
    const QList<quint32> indexes =
        font.glyphIndexesForString(QString(QChar(static_cast<char16_t>(code))));
    if (indexes.isEmpty() || indexes[0] == 0) continue;
    Glyph glyph;
    glyph.advance = qRound(font.advancesForGlyphIndexes(indexes)[0].x());
    const QImage image = font.alphaMapForGlyph(indexes[0], QRawFont::PixelAntialiasing)
                             .convertToFormat(QImage::Format_ARGB32);
    const QRectF box = font.boundingRect(indexes[0]);
    glyph.lit = litRuns(image, QPoint(qRound(box.left()), qRound(box.top())));
    strike.glyphOfCode[static_cast<int>(code)] = int(strike.glyphs.size());
    strike.glyphs.push_back(std::move(glyph));
  }
  return strike;
}

QRect bounds(const Glyph& glyph) {
  QRect all;
  for (const QRect& run : glyph.lit) all |= run;
  return all;
}

// One closed square path per run, clockwise, all points on the curve.
QByteArray glyphData(const Glyph& glyph) {
  if (glyph.lit.empty()) return {};
  const QRect box = bounds(glyph);
  const int u = kUnitsPerPixel;
  Table t;
  t.u16(int(glyph.lit.size()))
      .u16(box.left() * u).u16(box.top() * u).u16((box.right() + 1) * u).u16((box.bottom() + 1) * u);
  for (std::size_t i = 0; i < glyph.lit.size(); ++i) t.u16(int(i * 4 + 3));
  t.u16(0);  // no instructions
  for (std::size_t i = 0; i < glyph.lit.size() * 4; ++i) t.bytes(QByteArray(1, '\x01'));
  std::vector<QPoint> points;
  for (const QRect& run : glyph.lit) {
    const int left = run.left() * u, right = (run.right() + 1) * u;
    const int bottom = run.top() * u, top = (run.top() + 1) * u;
    points.insert(points.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
  }
  QPoint last(0, 0);
  for (QPoint p : points) t.u16(p.x() - last.x()), last.setX(p.x());
  for (QPoint p : points) t.u16(p.y() - last.y()), last.setY(p.y());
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
  postScript.remove(QLatin1Char(' '));
  const std::pair<int, QString> names[] = {
      {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, postScript}};
  Table records, strings;
  for (const auto& [id, text] : names) {
    const QByteArray encoded = utf16(text);
    records.u16(3).u16(1).u16(0x409).u16(id).u16(int(encoded.size())).u16(strings.size());
    strings.bytes(encoded);
  }
  return Table().u16(0).u16(int(std::size(names))).u16(6 + records.size())
      .bytes(records.data()).bytes(strings.data()).data();
}

QByteArray cmapTable(const Strike& strike) {
  std::vector<std::pair<int, int>> codes(strike.glyphOfCode.begin(), strike.glyphOfCode.end());
  codes.emplace_back(0xFFFF, 0);
  const int segments = int(codes.size());
  Table ends, starts, deltas, ranges;
  for (auto [code, glyph] : codes) {
    ends.u16(code);
    starts.u16(code);
    deltas.u16(code == 0xFFFF ? 1 : (glyph - code) & 0xFFFF);
    ranges.u16(0);
  }
  int searchRange = 2, selector = 0;
  while (searchRange * 2 <= segments * 2) searchRange *= 2, ++selector;
  Table sub;
  sub.u16(4).u16(16 + segments * 8).u16(0).u16(segments * 2).u16(searchRange).u16(selector)
      .u16(segments * 2 - searchRange)
      .bytes(ends.data()).u16(0).bytes(starts.data()).bytes(deltas.data()).bytes(ranges.data());
  return Table().u16(0).u16(1).u16(3).u16(1).u32(12).bytes(sub.data()).data();
}

QByteArray assemble(const std::map<QByteArray, QByteArray>& tables) {
  const int count = int(tables.size());
  int searchRange = 1, selector = 0;
  while (searchRange * 2 <= count) searchRange *= 2, ++selector;
  Table directory;
  directory.u32(0x00010000).u16(count).u16(searchRange * 16).u16(selector)
      .u16(count * 16 - searchRange * 16);
  QByteArray body;
  const int start = 12 + 16 * count;
  for (const auto& [tag, data] : tables) {
    quint32 sum = 0;
    QByteArray padded = data;
    while (padded.size() % 4) padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 4) sum += qFromBigEndian<quint32>(padded.constData() + i);
    directory.bytes(tag).u32(sum).u32(quint32(start + body.size())).u32(quint32(data.size()));
    body += padded;
  }
  return directory.data() + body;
}

}  // namespace

QByteArray PixelOutlineFont(const QString& bitmapFontFile, int pixelSize, const QString& family) {
  const QRawFont font(bitmapFontFile, pixelSize, QFont::PreferNoHinting);
  if (!font.isValid() || qRound(font.pixelSize()) != pixelSize) return {};
  const Strike strike = readStrike(font);
  const int u = kUnitsPerPixel, glyphs = int(strike.glyphs.size());
  QByteArray glyf;
  Table loca, hmtx;
  int widest = 0, maxPoints = 0, maxContours = 0;
  QRect all;
  for (const Glyph& glyph : strike.glyphs) {
    loca.u32(quint32(glyf.size()));
    glyf += glyphData(glyph);
    hmtx.u16(glyph.advance * u).u16(bounds(glyph).left() * u);
    widest = std::max(widest, glyph.advance);
    maxContours = std::max(maxContours, int(glyph.lit.size()));
    maxPoints = std::max(maxPoints, int(glyph.lit.size()) * 4);
    all |= bounds(glyph);
  }
  loca.u32(quint32(glyf.size()));
  const int ascent = strike.ascent * u, descent = strike.descent * u;
  std::map<QByteArray, QByteArray> tables;
  tables["head"] = Table().u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0x000B)
      .u16(pixelSize * u).u32(0).u32(0).u32(0).u32(0)
      .u16(all.left() * u).u16(all.top() * u).u16((all.right() + 1) * u).u16((all.bottom() + 1) * u)
      .u16(0).u16(8).u16(2).u16(1).u16(0).data();
  tables["hhea"] = Table().u32(0x00010000).u16(ascent).u16(-descent).u16(0).u16(widest * u)
      .u16(0).u16(0).u16((all.right() + 1) * u).u16(1).u16(0).u16(0)
      .u16(0).u16(0).u16(0).u16(0).u16(0).u16(glyphs).data();
  tables["maxp"] = Table().u32(0x00010000).u16(glyphs).u16(maxPoints).u16(maxContours)
      .u16(0).u16(0).u16(2).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).data();
  Table os2;
  os2.u16(4).u16(widest * u / 2).u16(400).u16(5).u16(0);
  for (int i = 0; i < 10; ++i) os2.u16(0);
  os2.u16(0).bytes(QByteArray(10, '\0')).u32(1).u32(0).u32(0).u32(0).bytes("ZONB")
      .u16(0x40).u16(32).u16(255).u16(ascent).u16(-descent).u16(0).u16(ascent).u16(descent)
      .u32(1).u32(0).u16(0).u16(0).u16(0).u16(32).u16(1);
  tables["OS/2"] = os2.data();
  tables["hmtx"] = hmtx.data();
  tables["cmap"] = cmapTable(strike);
  tables["loca"] = loca.data();
  tables["glyf"] = glyf;
  tables["name"] = nameTable(family);
  tables["post"] = Table().u32(0x00030000).u32(0).u16(-strike.underline * u)
      .u16(strike.thickness * u).u32(0).u32(0).u32(0).u32(0)
      .u32(0).data();
  return assemble(tables);
}

}  // namespace zonbel::ui
