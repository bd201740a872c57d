// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pagecanvas.h"

#include <cmath>
#include <optional>

#include <QGlyphRun>
#include <QPainter>
#include <QTransform>

#include "render/measuredfont.h"
#include "render/sheet.h"

namespace zanomi {

namespace {

// Turns drawing calls into stored commands and plays them back on a painter. Recording copies the
// current pen, brush and font into each command, so playback needs nothing from the canvas.
// Measuring and playback both go through measuredFont(), which works in reference pixels at
// natural width; the font's scale and stretch are applied on top, stretch only across. Replayer
// carries painter state from one command to the next, so a page's commands must go through the
// same instance, in order, ending with finish().
qreal stretchFactor(const CanvasFont &font)
{
    // 80 gives 0.8; zero or a negative stretch counts as natural width, so a text never collapses
    // or mirrors.
    return font.stretch > 0 ? font.stretch / 100.0 : 1.0;
}

// Bearings measured at the font's natural width, as a condensed text has them.
CharBearings stretched(CharBearings bearings, const CanvasFont &font)
{
    // At a stretch of 80 a left bearing of -3 becomes -2.4 and rounds to -2; the known flag passes
    // through unchanged.
    if (font.stretch != 100 && font.stretch > 0) {
        bearings.left = qRound(bearings.left * stretchFactor(font));
        bearings.right = qRound(bearings.right * stretchFactor(font));
    }
    return bearings;
}

// Replays a page's commands onto a painter, changing its state only where the page does: the
// pen and brush are set when they differ from the last ones, and a text's scale and place
// replace the page's transform while texts are drawn. Each text is drawn from its glyphs as
// laid out once for its font, so no page lays out a text again.
class Replayer
{
public:
    // The painter's transform is copied here, so placement must be applied to the painter before
    // this is constructed.
    explicit Replayer(QPainter &painter) : m_painter(painter), m_pageTransform(painter.transform()) {}

    void operator()(const LineCommand &line)
    {
        usePageTransform();
        usePen(line.pen);
        m_painter.drawLine(line.from, line.to);
    }

    void operator()(const EllipseCommand &ellipse)
    {
        usePageTransform();
        usePen(ellipse.pen);
        useBrush(ellipse.brush);
        m_painter.drawEllipse(QRectF(ellipse.bounds));
    }

    void operator()(const TextCommand &text)
    {
        // This reference lasts only until the next font lookup, so it is fetched anew for each
        // text.
        MeasuredFont &measured = measuredFont(text.font);
        const ResolvedFont &resolved = measured.resolved();
        // Starts from the page's transform because the painter may still hold the previous text's.
        // Translating before scaling keeps topLeft in page units.
        QTransform transform = m_pageTransform;
        transform.translate(text.topLeft.x(), text.topLeft.y());
        transform.scale(resolved.scale * stretchFactor(text.font), resolved.scale);
        m_painter.setTransform(transform);
        m_onPage = false;
        if (!text.brush.isClear) {
            // The cell is in reference pixels, since the transform already scales it to the page.
            const QRectF cell(0, 0, measured.metrics(text.text).advance, measured.cellHeight());
            m_painter.fillRect(cell, text.brush.color);
        }
        // Glyphs are filled with the pen; the brush is of no use to them, and a PDF would
        // otherwise repeat it for every text.
        useBrush(CanvasBrush{});
        useTextPen(text.font.color);
        const ShapedText &shaped = measured.shaped(text.text);
        if (shaped.drawsAsGlyphs) {
            for (const QGlyphRun &run : shaped.runs)
                m_painter.drawGlyphRun(shaped.origin, run);
        } else {
            m_painter.setFont(resolved.font);
            // drawText places the baseline, so the ascent moves it down from the cell's top.
            m_painter.drawText(QPointF(0, measured.ascent()), text.text);
        }
    }

    void finish() { usePageTransform(); }

private:
    void usePageTransform()
    {
        if (!m_onPage) {
            m_painter.setTransform(m_pageTransform);
            m_onPage = true;
        }
    }

    void usePen(const CanvasPen &pen)
    {
        if (m_pen == pen)
            return;
        // Qt draws a pen of width 0 one device pixel wide at any scale; at least 1 keeps the line
        // in page units.
        m_painter.setPen(QPen(pen.color, std::max(pen.width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_pen = pen;
        // The painter has one pen for lines and texts. Without forgetting the text pen, a later
        // text in the same colour would skip setPen and use this one.
        m_textPen.reset();
    }

    void useTextPen(const QColor &color)
    {
        if (m_textPen == color)
            return;
        m_painter.setPen(color);
        m_textPen = color;
        m_pen.reset();
    }

    void useBrush(const CanvasBrush &brush)
    {
        // Two clear brushes are equal whatever their colours, as neither paints.
        if (m_brush && m_brush->isClear == brush.isClear && (brush.isClear || m_brush->color == brush.color))
            return;
        m_painter.setBrush(brush.isClear ? QBrush(Qt::NoBrush) : QBrush(brush.color));
        m_brush = brush;
    }

    QPainter &m_painter;
    const QTransform m_pageTransform;
    bool m_onPage = true;
    std::optional<CanvasPen> m_pen;
    std::optional<QColor> m_textPen;
    std::optional<CanvasBrush> m_brush;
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
    // The printable area is in paper units, so the clip is set before the sheet's transform is
    // added.
    if (!m_placement.frame.printableArea.isEmpty())
        painter.setClipRect(m_placement.frame.printableArea, Qt::IntersectClip);
    if (!m_placement.isUnscaled())
        painter.setTransform(m_placement.sheetToPaper(), true);
    Replayer replayer(painter);
    for (const DrawCommand &command : m_commands)
        std::visit(replayer, command);
    replayer.finish();
    painter.restore();
}

void PageCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (m_page)
        m_page->append(LineCommand{m_position, to, pen});
    // The position moves even without a target, and each end is the next line's start.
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
    result.width = qRound(measured.metrics(text).advance * scale * stretchFactor(font));
    result.cellHeight = qRound(measured.cellHeight() * scale);
    result.ascent = qRound(measured.ascent() * scale);
    return result;
}

TextExtent PageCanvas::extent(const QString &text) const
{
    MeasuredFont &measured = measuredFont(font);
    const qreal scale = measured.resolved().scale;
    const qreal stretch = stretchFactor(font);
    const TextMetrics &metrics = measured.metrics(text);
    TextExtent result;
    result.width = qRound(metrics.advance * scale * stretch);
    result.cellHeight = qRound(measured.cellHeight() * scale);
    // An empty text has no first or last character, so its overhangs keep their defaults.
    if (!text.isEmpty()) {
        result.leadingOverhang = overhangOf(stretched(metrics.first, font).left);
        result.trailingOverhang = overhangOf(stretched(metrics.last, font).right);
    }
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
    // Edges round outward to cover all the ink. QRect's right and bottom are inclusive, hence the
    // -1: ink from 2.3 to 7.1 gives left 2 and right 7, six units wide.
    const int left = int(std::floor(ink.left() * across));
    const int top = int(std::floor(ink.top() * scale));
    return QRect(QPoint(left, top),
                 QPoint(int(std::ceil(ink.right() * across)) - 1, int(std::ceil(ink.bottom() * scale)) - 1));
}

CharBearings PageCanvas::bearings(QStringView character) const
{
    if (character.isEmpty())
        return {};
    return stretched(measuredFont(font).bearings(character), font);
}

} // namespace zanomi
