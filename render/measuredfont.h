// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A canvas font resolved once on each thread, with every text measured and shaped in it once.
//
// Text is laid out at a reference pixel size and scaled to the page. At that size every layout
// goes through FreeType glyph by glyph (Qt keeps no metrics for glyphs that large), and a
// worksheet measures and draws the same few texts in the same few fonts on every page. What
// is kept is exactly what a fresh QFontMetricsF, QRawFont or QTextLayout of the same font
// gives, so keeping it changes nothing that is measured or drawn; it only spares shaping the
// same text again for every page, on the screen, the printer and in a PDF alike.

#include <optional>

#include <QCache>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include "render/pagecanvas.h"

namespace zanomi {

// A text laid out on one line, ready to draw: its glyph runs (one for each font the text
// needed) and where to draw them from, for the first character cell's top-left at the origin.
// Without runs the text is drawn by Qt's own text drawing, which lays it out every time.
struct ShapedText
{
    QList<QGlyphRun> runs;
    QPointF origin;
    bool drawsAsGlyphs = false;
};

// What places a text: its advance in pixels of the reference size, and the bearings of its
// first and last whole characters as MeasuredFont::bearings() gives them.
struct TextMetrics
{
    qreal advance = 0;
    CharBearings first;
    CharBearings last;
};

class MeasuredFont
{
public:
    explicit MeasuredFont(const CanvasFont &font);
    MeasuredFont(const MeasuredFont &) = delete;
    MeasuredFont &operator=(const MeasuredFont &) = delete;

    const ResolvedFont &resolved() const { return m_resolved; }
    // In pixels of the reference size.
    qreal ascent() const { return m_ascent; }
    qreal cellHeight() const { return m_cell; }

    const TextMetrics &metrics(const QString &text) { return entry(text).metrics; }
    // The ink of a text in pixels of the reference size, from the top-left of its cell.
    QRectF inkBounds(const QString &text);
    // Bearings of one whole character (a surrogate pair counts as one), in page units at the
    // font's natural width.
    CharBearings bearings(QStringView character);
    // The text's glyphs, laid out once.
    const ShapedText &shaped(const QString &text);

private:
    struct Entry
    {
        TextMetrics metrics;
        std::optional<QRectF> ink;
        std::optional<ShapedText> shaped;
    };

    // The text's entry, measured when it is new. A reference stays good until the next new
    // text.
    Entry &entry(const QString &text);

    CharBearings measureBearings(QStringView character);
    ShapedText shape(const QString &text) const;

    ResolvedFont m_resolved;
    QFontMetricsF m_metrics;
    qreal m_ascent = 0;
    qreal m_cell = 0;
    bool m_decorated = false;
    QRawFont m_raw;
    bool m_rawLoaded = false;
    // The texts measured last; the ones every page draws stay, while a long batch's ever new
    // worksheet numbers and arbitrary values pass through.
    QCache<QString, Entry> m_texts;
    QHash<char32_t, CharBearings> m_bearings;
};

// The measured font of a canvas font on this thread. Qt's fonts and metrics belong to the
// thread that made them, so every thread keeps its own (the programs draw on their main thread
// only). The reference stays good until the next lookup.
MeasuredFont &measuredFont(const CanvasFont &font);

} // namespace zanomi
