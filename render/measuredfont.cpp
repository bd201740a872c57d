// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/measuredfont.h"

#include <memory>
#include <unordered_map>

#include <QTextLayout>
#include <QTextOption>

namespace zanomi {

namespace {

QFont baseFont(const CanvasFont &font)
{
    QFont qfont(font.face.isEmpty() ? defaultCanvasFace() : font.face);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    // Unhinted outlines keep advances and bearings proportional to the size, so a text
    // measured here takes the same room on screen, on paper and in a PDF.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(false);
    return qfont;
}

// Text is laid out at this pixel size and scaled to the page, where rounding of the metrics
// is negligible.
constexpr int kReferenceSize = 1000;

QFont referenceFont(const CanvasFont &font)
{
    QFont qfont = baseFont(font);
    qfont.setPixelSize(kReferenceSize);
    return qfont;
}

// The first and last whole characters: a surrogate pair is one character.
QStringView firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    const int length = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return QStringView(text).left(length);
}

QStringView lastCharacter(const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return {};
    const int length = n > 1 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate() ? 2 : 1;
    return QStringView(text).right(length);
}

// Texts are few in a worksheet, but worksheet numbers, typed question lines and arbitrary
// values are not bounded over a long batch: a font keeps its last texts and at most this many
// characters, and starts its list of characters afresh past that, so memory stays flat.
constexpr qsizetype kKeptTexts = 256;
constexpr qsizetype kMaxKept = 4096;

template <typename Hash>
void keepBounded(Hash &hash)
{
    if (hash.size() >= kMaxKept)
        hash.clear();
}

// A line of text such as a page holds: left to right, without line breaks, tabs, other
// control characters or invisible formatting characters (a soft hyphen, a zero-width space,
// the marks that steer the direction of a text). Qt decides the drawing of anything else only as it draws (the
// direction of a line that starts right to left, for one), so such a text is left to it.
bool isPlainLine(const QString &text)
{
    for (const char32_t code : QStringView(text).toUcs4()) {
        switch (QChar::category(code)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
        switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

// Everything that decides how a canvas font measures and prints; the colour and the stretch
// do neither (the stretch only scales the drawing).
struct FontKey
{
    QString face;
    int height = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    explicit FontKey(const CanvasFont &font)
        : face(font.face), height(font.height), bold(font.bold), italic(font.italic),
          underline(font.underline), strikeOut(font.strikeOut)
    {
    }
    bool operator==(const FontKey &) const = default;
    bool matches(const CanvasFont &font) const
    {
        return height == font.height && bold == font.bold && italic == font.italic
            && underline == font.underline && strikeOut == font.strikeOut && face == font.face;
    }
};

struct FontKeyHash
{
    size_t operator()(const FontKey &key) const noexcept
    {
        return qHashMulti(0, key.face, key.height, key.bold, key.italic, key.underline, key.strikeOut);
    }
};

} // namespace

MeasuredFont::MeasuredFont(const CanvasFont &font)
    : m_resolved{referenceFont(font), 1.0},
      m_metrics(m_resolved.font),
      m_ascent(m_metrics.ascent()),
      m_cell(m_metrics.ascent() + m_metrics.descent()),
      m_decorated(font.underline || font.strikeOut),
      m_texts(kKeptTexts)
{
    const int height = font.height == 0 ? kDefaultFontHeight : font.height;
    qreal em = -qreal(height);
    if (height > 0) {
        // Cell height (ascent plus descent) per pixel of em size.
        qreal cellPerEm = m_cell / kReferenceSize;
        if (!(cellPerEm > 0.1 && cellPerEm < 10.0))
            cellPerEm = 1.0;
        em = height / cellPerEm;
    }
    m_resolved.scale = em / kReferenceSize;
}

MeasuredFont::Entry &MeasuredFont::entry(const QString &text)
{
    if (Entry *known = m_texts.object(text))
        return *known;
    auto measured = std::make_unique<Entry>();
    measured->metrics.advance = m_metrics.horizontalAdvance(text);
    if (!text.isEmpty()) {
        measured->metrics.first = bearings(firstCharacter(text));
        measured->metrics.last = bearings(lastCharacter(text));
    }
    Entry &kept = *measured;
    m_texts.insert(text, measured.release());
    return kept;
}

QRectF MeasuredFont::inkBounds(const QString &text)
{
    Entry &measured = entry(text);
    if (!measured.ink)
        measured.ink = m_metrics.tightBoundingRect(text).translated(0, m_ascent);
    return *measured.ink;
}

const ShapedText &MeasuredFont::shaped(const QString &text)
{
    Entry &measured = entry(text);
    if (!measured.shaped)
        measured.shaped = shape(text);
    return *measured.shaped;
}

CharBearings MeasuredFont::bearings(QStringView character)
{
    // One character, a surrogate pair included, is one code point; anything longer is
    // measured as it comes.
    const bool single = character.size() == 1
        || (character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate());
    if (!single)
        return measureBearings(character);
    const char32_t code = character.size() == 1 ? char32_t(character[0].unicode())
                                                : QChar::surrogateToUcs4(character[0], character[1]);
    if (const auto it = m_bearings.constFind(code); it != m_bearings.constEnd())
        return *it;
    const CharBearings result = measureBearings(character);
    keepBounded(m_bearings);
    m_bearings.insert(code, result);
    return result;
}

CharBearings MeasuredFont::measureBearings(QStringView character)
{
    CharBearings result;
    if (character.isEmpty())
        return result;
    if (!m_rawLoaded) {
        m_raw = QRawFont::fromFont(m_resolved.font);
        m_rawLoaded = true;
    }
    if (!m_raw.isValid())
        return result;
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(character.toString());
    if (glyphs.isEmpty())
        return result;
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    const QRectF ink = m_raw.boundingRect(glyphs.first());
    if (ink.isNull() && ink.width() == 0)
        return result; // a blank has no ink and so no overhang
    result.left = qRound(ink.left() * m_resolved.scale);
    result.right = qRound((advances.first().x() - ink.right()) * m_resolved.scale);
    result.known = true;
    return result;
}

ShapedText MeasuredFont::shape(const QString &text) const
{
    // Underlined or struck-out text, and anything but a plain line, is left to Qt's own text
    // drawing, which places the decoration and decides the characters as it draws.
    ShapedText result;
    if (text.isEmpty() || m_decorated || !isPlainLine(text))
        return result;
    // Laid out as QPainter::drawText lays out a line: unwrapped, left to right.
    QTextLayout layout(text, m_resolved.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (layout.lineCount() != 1 || line.textLength() != text.size())
        return result;
    // One run for each item Qt laid out (Kanji, kana and Latin letters are items of their
    // own), as Qt's own drawing draws them. Joined into one run they would hold the same
    // glyphs in the same places, yet a PDF reader (poppler) then computes some boxes a
    // millionth of a point otherwise, and the text layer would no longer be the same.
    result.runs = line.glyphRuns();
    // The runs stand on the line's baseline; the text stands on the font's, one ascent below
    // the top of its cell.
    result.origin = QPointF(-line.x(), m_ascent - line.y() - line.ascent());
    result.drawsAsGlyphs = true;
    return result;
}

MeasuredFont &measuredFont(const CanvasFont &font)
{
    // A worksheet uses a handful of fonts; should something use ever more, the list starts
    // afresh. Entries stay where they are while others are added. Drawing asks for the same
    // font many times in a row, so the last one found is tried first.
    constexpr std::size_t kMaxFonts = 64;
    struct Fonts
    {
        std::unordered_map<FontKey, MeasuredFont, FontKeyHash> all;
        const FontKey *lastKey = nullptr;
        MeasuredFont *last = nullptr;
    };
    thread_local Fonts fonts;
    if (fonts.last && fonts.lastKey->matches(font))
        return *fonts.last;
    FontKey key(font);
    auto it = fonts.all.find(key);
    if (it == fonts.all.end()) {
        if (fonts.all.size() >= kMaxFonts)
            fonts.all.clear();
        it = fonts.all.try_emplace(std::move(key), font).first;
    }
    fonts.lastKey = &it->first;
    fonts.last = &it->second;
    return it->second;
}

} // namespace zanomi
