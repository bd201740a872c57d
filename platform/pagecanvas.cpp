/*
 * Records drawing calls as commands on a page, plays them back through a QPainter and measures
 * text. The canvas hands its current position, pen, brush and font to the commands it appends, and
 * RecordedPage::replay() later visits them in the order they were recorded. Drawing text,
 * measuring it and finding its bearings all go through resolveFont(), which lays text out at one
 * large reference size with a scale to page units, so measured and drawn text agree.
 */
#include "pagecanvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <cmath>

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

// Cell height (ascent plus descent) per pixel of em size, for a face and style.
qreal cellPerEm(const QFont &reference)
{
    // Keyed by the whole font, style included. The caller must already have set the pixel size to
    // kReferenceSize, because the ratio is divided by it.
    static QHash<QString, qreal> cache;
    const QString key = reference.key();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QFontMetricsF metrics(reference);
    qreal ratio = (metrics.ascent() + metrics.descent()) / kReferenceSize;
    // Written as a negated range so that NaN fails it too; resolveFont() divides by the result, so
    // it must not be zero.
    if (!(ratio > 0.1 && ratio < 10.0))
        ratio = 1.0;
    cache.insert(key, ratio);
    return ratio;
}

void applyPen(QPainter &painter, const CanvasPen &pen)
{
    // Qt draws a pen of width 0 one device pixel wide at any scale; at least 1 makes the line grow
    // and shrink with the page.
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
        const ResolvedFont resolved = resolveFont(text.font);
        const QFontMetricsF metrics(resolved.font);
        painter.save();
        // Moves first and scales second, so the position stays in page units while the cell and
        // the text below are in reference pixels.
        painter.translate(text.topLeft);
        painter.scale(resolved.scale, resolved.scale);
        if (!text.brush.isClear) {
            const QRectF cell(0, 0, metrics.horizontalAdvance(text.text),
                              metrics.ascent() + metrics.descent());
            painter.fillRect(cell, text.brush.color);
        }
        painter.setFont(resolved.font);
        painter.setPen(text.font.color);
        painter.drawText(QPointF(0, metrics.ascent()), text.text);
        painter.restore();
    }
};

} // namespace

QString defaultCanvasFace()
{
    return QStringLiteral("ＭＳ ゴシック");
}

ResolvedFont resolveFont(const CanvasFont &font)
{
    QFont qfont = baseFont(font);
    qfont.setPixelSize(kReferenceSize);
    const int height = font.height == 0 ? -37 : font.height;
    // A positive height is a cell height, a negative one the em size itself. With a ratio of 1.25,
    // a height of 50 gives an em of 40 and a scale of 0.04; 0 counts as -37 and gives 0.037.
    const qreal em = height > 0 ? height / cellPerEm(qfont) : -qreal(height);
    return {qfont, em / kReferenceSize};
}

void RecordedPage::replay(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Intersecting keeps a clip the caller has already set, such as the preview's paper edge; an
    // empty area adds no clip.
    if (!m_printableArea.isEmpty())
        painter.setClipRect(m_printableArea, Qt::IntersectClip);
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
    // The position moves on even without a page to record on, so the next line starts where this
    // one ends.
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
    const ResolvedFont resolved = resolveFont(font);
    const QFontMetricsF metrics(resolved.font);
    TextMeasure result;
    result.width = qRound(metrics.horizontalAdvance(text) * resolved.scale);
    result.cellHeight = qRound((metrics.ascent() + metrics.descent()) * resolved.scale);
    result.ascent = qRound(metrics.ascent() * resolved.scale);
    return result;
}

CharBearings PageCanvas::bearings(QStringView character) const
{
    CharBearings result;
    if (character.isEmpty())
        return result;
    const ResolvedFont resolved = resolveFont(font);
    const QRawFont raw = QRawFont::fromFont(resolved.font);
    if (!raw.isValid())
        return result;
    const QList<quint32> glyphs = raw.glyphIndexesForString(character.toString());
    if (glyphs.isEmpty())
        return result;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    const QRectF ink = raw.boundingRect(glyphs.first());
    if (ink.isNull() && ink.width() == 0)
        return result; // a blank has no ink and so no overhang
    result.left = qRound(ink.left() * resolved.scale);
    // What is left of the advance after the ink, negative where the ink sticks out: an advance of
    // 1000, ink ending at 1040 and a scale of 0.05 give -2.
    result.right = qRound((advances.first().x() - ink.right()) * resolved.scale);
    result.known = true;
    return result;
}

} // namespace zanomi
