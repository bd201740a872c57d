// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pagecanvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <cmath>
#include <unordered_map>

#include "render/sheet.h"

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

// Everything that decides how a canvas font measures and prints; the colour does neither.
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
};

struct FontKeyHash
{
    size_t operator()(const FontKey &key) const noexcept
    {
        return qHashMulti(0, key.face, key.height, key.bold, key.italic, key.underline, key.strikeOut);
    }
};

// One canvas font resolved at the reference size, with what has been measured in it so far.
//
// At that size every layout goes through FreeType glyph by glyph (Qt keeps no metrics for
// glyphs that large), and a worksheet measures and draws the same few texts in the same few
// fonts on every page. The results are the very numbers a fresh QFontMetricsF or QRawFont of
// the same font gives, so keeping them changes nothing that is measured or drawn.
class MeasuredFont
{
public:
    explicit MeasuredFont(const CanvasFont &font)
        : m_resolved{referenceFont(font), 1.0},
          m_metrics(m_resolved.font),
          m_ascent(m_metrics.ascent()),
          m_cell(m_metrics.ascent() + m_metrics.descent())
    {
        const int height = font.height == 0 ? -37 : font.height;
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

    const ResolvedFont &resolved() const { return m_resolved; }
    // In pixels of the reference size.
    qreal ascent() const { return m_ascent; }
    qreal cellHeight() const { return m_cell; }

    qreal advance(const QString &text)
    {
        if (const auto it = m_advances.constFind(text); it != m_advances.constEnd())
            return *it;
        const qreal advance = m_metrics.horizontalAdvance(text);
        keepBounded(m_advances);
        m_advances.insert(text, advance);
        return advance;
    }

    // The ink of a text in pixels of the reference size, from the top-left of its cell.
    QRectF inkBounds(const QString &text)
    {
        if (const auto it = m_inks.constFind(text); it != m_inks.constEnd())
            return *it;
        const QRectF ink = m_metrics.tightBoundingRect(text).translated(0, m_ascent);
        keepBounded(m_inks);
        m_inks.insert(text, ink);
        return ink;
    }

    CharBearings bearings(QStringView character)
    {
        // One character, a surrogate pair included, is one code point; anything longer is
        // measured as it comes.
        const bool single = character.size() == 1
            || (character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate());
        if (!single)
            return measureBearings(character);
        const char32_t code = character.size() == 1
            ? char32_t(character[0].unicode())
            : QChar::surrogateToUcs4(character[0], character[1]);
        if (const auto it = m_bearings.constFind(code); it != m_bearings.constEnd())
            return *it;
        const CharBearings result = measureBearings(character);
        keepBounded(m_bearings);
        m_bearings.insert(code, result);
        return result;
    }

private:
    // Texts are few in a worksheet, but typed question lines and arbitrary numbers are not
    // bounded over a long batch: past this many a font starts its list afresh, so memory
    // stays flat.
    static constexpr qsizetype kMaxKept = 4096;

    template <typename Hash>
    static void keepBounded(Hash &hash)
    {
        if (hash.size() >= kMaxKept)
            hash.clear();
    }

    CharBearings measureBearings(QStringView character)
    {
        CharBearings result;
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

    static QFont referenceFont(const CanvasFont &font)
    {
        QFont qfont = baseFont(font);
        qfont.setPixelSize(kReferenceSize);
        return qfont;
    }

    ResolvedFont m_resolved;
    QFontMetricsF m_metrics;
    qreal m_ascent;
    qreal m_cell;
    QRawFont m_raw;
    bool m_rawLoaded = false;
    QHash<QString, qreal> m_advances;
    QHash<QString, QRectF> m_inks;
    QHash<char32_t, CharBearings> m_bearings;
};

// The fonts measured so far. Qt's fonts and metrics belong to the thread that made them, so
// every thread keeps its own (the programs draw on their main thread only). A worksheet uses
// a handful of fonts; should something use ever more, the list starts afresh. Entries stay
// where they are while others are added, so a reference stays good until the next lookup.
MeasuredFont &measuredFont(const CanvasFont &font)
{
    constexpr std::size_t kMaxFonts = 64;
    thread_local std::unordered_map<FontKey, MeasuredFont, FontKeyHash> fonts;
    FontKey key(font);
    if (const auto it = fonts.find(key); it != fonts.end())
        return it->second;
    if (fonts.size() >= kMaxFonts)
        fonts.clear();
    return fonts.try_emplace(std::move(key), font).first->second;
}

qreal stretchFactor(const CanvasFont &font)
{
    return font.stretch > 0 ? font.stretch / 100.0 : 1.0;
}

void applyPen(QPainter &painter, const CanvasPen &pen)
{
    QPen qpen(pen.color, std::max(pen.width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(qpen);
}

void applyBrush(QPainter &painter, const CanvasBrush &brush)
{
    painter.setBrush(brush.isClear ? QBrush(Qt::NoBrush) : QBrush(brush.color));
}

struct Replayer
{
    QPainter &painter;

    void operator()(const LineCommand &line) const
    {
        applyPen(painter, line.pen);
        painter.drawLine(line.from, line.to);
    }

    void operator()(const EllipseCommand &ellipse) const
    {
        applyPen(painter, ellipse.pen);
        applyBrush(painter, ellipse.brush);
        painter.drawEllipse(QRectF(ellipse.bounds));
    }

    void operator()(const TextCommand &text) const
    {
        MeasuredFont &measured = measuredFont(text.font);
        const ResolvedFont &resolved = measured.resolved();
        painter.save();
        painter.translate(text.topLeft);
        painter.scale(resolved.scale * stretchFactor(text.font), resolved.scale);
        if (!text.brush.isClear) {
            const QRectF cell(0, 0, measured.advance(text.text), measured.cellHeight());
            painter.fillRect(cell, text.brush.color);
        }
        painter.setFont(resolved.font);
        painter.setPen(text.font.color);
        painter.drawText(QPointF(0, measured.ascent()), text.text);
        painter.restore();
    }
};

} // namespace

QString defaultCanvasFace()
{
    return worksheetFace();
}

ResolvedFont resolveFont(const CanvasFont &font)
{
    return measuredFont(font).resolved();
}

void RecordedPage::replay(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!m_placement.frame.printableArea.isEmpty())
        painter.setClipRect(m_placement.frame.printableArea, Qt::IntersectClip);
    if (!m_placement.isUnscaled())
        painter.setTransform(m_placement.sheetToPaper(), true);
    const Replayer replayer{painter};
    for (const DrawCommand &command : m_commands)
        std::visit(replayer, command);
    painter.restore();
}

void PageCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (m_page)
        m_page->append(LineCommand{m_position, to, pen});
    m_position = to;
}

void PageCanvas::ellipse(const QRect &bounds)
{
    if (m_page)
        m_page->append(EllipseCommand{bounds, pen, brush});
}

void PageCanvas::textOut(int x, int y, const QString &text)
{
    if (m_page)
        m_page->append(TextCommand{QPoint(x, y), text, font, brush});
}

TextMeasure PageCanvas::measure(const QString &text) const
{
    MeasuredFont &measured = measuredFont(font);
    const qreal scale = measured.resolved().scale;
    TextMeasure result;
    result.width = qRound(measured.advance(text) * scale * stretchFactor(font));
    result.cellHeight = qRound(measured.cellHeight() * scale);
    result.ascent = qRound(measured.ascent() * scale);
    return result;
}

QRect PageCanvas::inkBounds(const QString &text) const
{
    if (text.isEmpty())
        return {};
    MeasuredFont &measured = measuredFont(font);
    const qreal scale = measured.resolved().scale;
    const qreal across = scale * stretchFactor(font);
    const QRectF ink = measured.inkBounds(text);
    const int left = int(std::floor(ink.left() * across));
    const int top = int(std::floor(ink.top() * scale));
    return QRect(QPoint(left, top),
                 QPoint(int(std::ceil(ink.right() * across)) - 1, int(std::ceil(ink.bottom() * scale)) - 1));
}

CharBearings PageCanvas::bearings(QStringView character) const
{
    if (character.isEmpty())
        return {};
    CharBearings result = measuredFont(font).bearings(character);
    if (font.stretch != 100 && font.stretch > 0) {
        result.left = qRound(result.left * stretchFactor(font));
        result.right = qRound(result.right * stretchFactor(font));
    }
    return result;
}

} // namespace zanomi
