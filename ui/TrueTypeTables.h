#pragma once
// The TrueType tables that PixelOutlineFont writes, one struct per table with a member per
// field in the order the format lays them out, big-endian. Fields that are the same in every
// font written here carry their value as the default; the rest are filled from the strike.
#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace zonbel::ui::truetype {

// Big-endian table data.
class Table {
 public:
  Table& u16(int value) { return put(static_cast<quint16>(value)); }
  Table& u32(quint32 value) { return put(value); }
  Table& bytes(const QByteArray& more) {
    data_ += more;
    return *this;
  }
  const QByteArray& data() const { return data_; }
  int size() const { return static_cast<int>(data_.size()); }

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

constexpr quint32 kVersion1 = 0x00010000;  // 1.0 as a 16.16 fixed-point number

// "head": the font header.
struct Head {
  quint32 version = kVersion1;
  quint32 fontRevision = kVersion1;
  quint32 checksumAdjustment = 0;  // left 0: nothing reads it from fonts loaded from memory
  quint32 magicNumber = 0x5F0F3CF5;
  // Baseline at y = 0, left side bearing at x = 0, sizes scaled to whole pixels.
  int flags = 0x0001 | 0x0002 | 0x0008;
  int unitsPerEm = 0;
  quint32 createdHigh = 0, createdLow = 0, modifiedHigh = 0, modifiedLow = 0;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int macStyle = 0;
  int lowestRecPpem = 8;
  int fontDirectionHint = 2;  // left to right, with neutral characters
  int indexToLocFormat = 1;   // "loca" holds 32-bit offsets
  int glyphDataFormat = 0;

  QByteArray data() const {
    return Table()
        .u32(version)
        .u32(fontRevision)
        .u32(checksumAdjustment)
        .u32(magicNumber)
        .u16(flags)
        .u16(unitsPerEm)
        .u32(createdHigh)
        .u32(createdLow)
        .u32(modifiedHigh)
        .u32(modifiedLow)
        .u16(xMin)
        .u16(yMin)
        .u16(xMax)
        .u16(yMax)
        .u16(macStyle)
        .u16(lowestRecPpem)
        .u16(fontDirectionHint)
        .u16(indexToLocFormat)
        .u16(glyphDataFormat)
        .data();
  }
};

// "hhea": the horizontal header.
struct HorizontalHeader {
  quint32 version = kVersion1;
  int ascender = 0, descender = 0, lineGap = 0;
  int advanceWidthMax = 0;
  int minLeftSideBearing = 0, minRightSideBearing = 0;
  int xMaxExtent = 0;
  int caretSlopeRise = 1, caretSlopeRun = 0, caretOffset = 0;  // an upright caret
  int reserved[4] = {0, 0, 0, 0};
  int metricDataFormat = 0;
  int numberOfHMetrics = 0;

  QByteArray data() const {
    Table t;
    t.u32(version)
        .u16(ascender)
        .u16(descender)
        .u16(lineGap)
        .u16(advanceWidthMax)
        .u16(minLeftSideBearing)
        .u16(minRightSideBearing)
        .u16(xMaxExtent)
        .u16(caretSlopeRise)
        .u16(caretSlopeRun)
        .u16(caretOffset);
    for (int r : reserved) t.u16(r);
    return t.u16(metricDataFormat).u16(numberOfHMetrics).data();
  }
};

// "maxp", version 1.0: the largest glyph; no instructions, no composite glyphs.
struct MaximumProfile {
  quint32 version = kVersion1;
  int numGlyphs = 0;
  int maxPoints = 0, maxContours = 0;
  int maxCompositePoints = 0, maxCompositeContours = 0;
  int maxZones = 2;  // with the twilight zone, as the format asks even when unused
  int maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0;
  int maxStackElements = 0, maxSizeOfInstructions = 0;
  int maxComponentElements = 0, maxComponentDepth = 0;

  QByteArray data() const {
    return Table()
        .u32(version)
        .u16(numGlyphs)
        .u16(maxPoints)
        .u16(maxContours)
        .u16(maxCompositePoints)
        .u16(maxCompositeContours)
        .u16(maxZones)
        .u16(maxTwilightPoints)
        .u16(maxStorage)
        .u16(maxFunctionDefs)
        .u16(maxInstructionDefs)
        .u16(maxStackElements)
        .u16(maxSizeOfInstructions)
        .u16(maxComponentElements)
        .u16(maxComponentDepth)
        .data();
  }
};

// "OS/2", version 4: weight, width, the characters covered, the Windows metrics.
struct Os2 {
  int version = 4;
  int xAvgCharWidth = 0;
  int usWeightClass = 400;  // regular: the strikes' boldness is in their pixels
  int usWidthClass = 5;     // medium
  int fsType = 0;           // installable
  // Sub- and superscript sizes and offsets, the strikeout's size and position: none given.
  int subscriptAndStrikeout[10] = {};
  int sFamilyClass = 0;
  QByteArray panose = QByteArray(10, '\0');
  quint32 ulUnicodeRange[4] = {1, 0, 0, 0};  // Basic Latin
  QByteArray achVendId = "ZONB";
  int fsSelection = 0x40;  // regular
  int usFirstCharIndex = 32, usLastCharIndex = 255;
  int sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
  int usWinAscent = 0, usWinDescent = 0;
  quint32 ulCodePageRange[2] = {1, 0};  // code page 1252, Latin 1
  int sxHeight = 0, sCapHeight = 0;
  int usDefaultChar = 0, usBreakChar = 32, usMaxContext = 1;

  QByteArray data() const {
    Table t;
    t.u16(version).u16(xAvgCharWidth).u16(usWeightClass).u16(usWidthClass).u16(fsType);
    for (int field : subscriptAndStrikeout) t.u16(field);
    t.u16(sFamilyClass).bytes(panose);
    for (quint32 range : ulUnicodeRange) t.u32(range);
    t.bytes(achVendId)
        .u16(fsSelection)
        .u16(usFirstCharIndex)
        .u16(usLastCharIndex)
        .u16(sTypoAscender)
        .u16(sTypoDescender)
        .u16(sTypoLineGap)
        .u16(usWinAscent)
        .u16(usWinDescent);
    for (quint32 range : ulCodePageRange) t.u32(range);
    return t.u16(sxHeight)
        .u16(sCapHeight)
        .u16(usDefaultChar)
        .u16(usBreakChar)
        .u16(usMaxContext)
        .data();
  }
};

// "post", version 3.0: the underline; no glyph names.
struct PostScript {
  quint32 version = 0x00030000;
  quint32 italicAngle = 0;
  int underlinePosition = 0, underlineThickness = 0;
  quint32 isFixedPitch = 0;
  quint32 minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;

  QByteArray data() const {
    return Table()
        .u32(version)
        .u32(italicAngle)
        .u16(underlinePosition)
        .u16(underlineThickness)
        .u32(isFixedPitch)
        .u32(minMemType42)
        .u32(maxMemType42)
        .u32(minMemType1)
        .u32(maxMemType1)
        .data();
  }
};

// A glyph's header in "glyf"; its contours follow it.
struct GlyphHeader {
  int numberOfContours = 0;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;

  void writeTo(Table& t) const { t.u16(numberOfContours).u16(xMin).u16(yMin).u16(xMax).u16(yMax); }
};
constexpr char kOnCurvePoint = 0x01;  // a glyph point's flag: on the outline, not a control

// A name record of "name", for Windows, Unicode BMP, US English.
struct NameRecord {
  int platformId = 3, encodingId = 1, languageId = 0x409;
  int nameId = 0;
  int length = 0, offset = 0;  // of the UTF-16 text in the table's strings

  void writeTo(Table& t) const {
    t.u16(platformId).u16(encodingId).u16(languageId).u16(nameId).u16(length).u16(offset);
  }
};
enum NameId { kFamilyName = 1, kSubfamilyName = 2, kFullName = 4, kPostScriptName = 6 };
constexpr int kNameHeaderSize = 6;  // format, count, stringOffset

// "cmap"'s header with its one encoding record, for Windows, Unicode BMP; the format 4
// subtable follows it.
struct CharacterMapHeader {
  int version = 0, numTables = 1;
  int platformId = 3, encodingId = 1;
  quint32 subtableOffset = 12;  // right after this header

  void writeTo(Table& t) const {
    t.u16(version).u16(numTables).u16(platformId).u16(encodingId).u32(subtableOffset);
  }
};

// The format 4 subtable's header: segments of character codes mapped by a delta.
struct SegmentMapHeader {
  int format = 4;
  int length = 0;
  int language = 0;
  int segCountX2 = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;

  void writeTo(Table& t) const {
    t.u16(format)
        .u16(length)
        .u16(language)
        .u16(segCountX2)
        .u16(searchRange)
        .u16(entrySelector)
        .u16(rangeShift);
  }
};
constexpr int kSegmentMapHeaderSize = 14;
constexpr int kReservedPad = 0;  // between the segments' end and start codes

// The table directory's header; a record per table follows.
struct OffsetTable {
  quint32 sfntVersion = kVersion1;  // TrueType outlines
  int numTables = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;

  void writeTo(Table& t) const {
    t.u32(sfntVersion).u16(numTables).u16(searchRange).u16(entrySelector).u16(rangeShift);
  }
};
constexpr int kOffsetTableSize = 12;
constexpr int kTableRecordSize = 16;  // tag, checksum, offset, length

// A table's checksum: its bytes, padded with zeros to whole four-byte words, added up as
// big-endian words. `size` counts the padding.
inline quint32 TableChecksum(const char* table, qsizetype size) {
  quint32 sum = 0;
  for (qsizetype i = 0; i < size; i += 4) sum += qFromBigEndian<quint32>(table + i);
  return sum;
}

}  // namespace zonbel::ui::truetype
