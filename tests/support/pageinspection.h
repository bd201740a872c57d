// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading recorded pages back: the commands of one kind, the outline of a text's ink as the
// replay draws it, and the ink of a replayed page as pixels.

#include <type_traits>
#include <variant>
#include <vector>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QTransform>

#include "render/pagecanvas.h"

namespace zanomi::testing {

// The A4 sheet and US Letter in page units.
inline constexpr QSize kA4(2100, 2970);
inline constexpr QSize kLetter(2159, 2794);

// A printable area with the same margin, in points, on every side of a paper.
inline QRect areaWithin(QSize paper, double marginPoints)
{
    const int margin = int(marginPoints * 254 / 72);
    return QRect(QPoint(margin, margin), paper - QSize(2 * margin, 2 * margin));
}

template <typename Command>
std::vector<Command> commandsOf(const RecordedPage &page)
{
    std::vector<Command> found;
    for (const DrawCommand &command : page.commands()) {
        if (const auto *wanted = std::get_if<Command>(&command))
            found.push_back(*wanted);
    }
    return found;
}

// The texts of a page, in the order they were drawn.
inline std::vector<TextCommand> textsOf(const RecordedPage &page)
{
    return commandsOf<TextCommand>(page);
}

// Index of each command's kind in order: 0 line, 1 ellipse, 2 text.
inline std::vector<std::size_t> commandKinds(const RecordedPage &page)
{
    std::vector<std::size_t> kinds;
    for (const DrawCommand &command : page.commands())
        kinds.push_back(command.index());
    return kinds;
}

// The glyph outlines of a text command in page units: the first cell's top-left at the
// command's point, the baseline one ascent below it, condensed as the font says.
inline QPainterPath inkOf(const TextCommand &text)
{
    const ResolvedFont resolved = resolveFont(text.font);
    QPainterPath glyphs;
    glyphs.addText(QPointF(0, QFontMetricsF(resolved.font).ascent()), resolved.font, text.text);
    QTransform toPage;
    toPage.translate(text.topLeft.x(), text.topLeft.y());
    const qreal across = text.font.stretch > 0 ? text.font.stretch / 100.0 : 1.0;
    toPage.scale(resolved.scale * across, resolved.scale);
    return toPage.map(glyphs);
}

// Replays a page onto a white image, pixelsPerUnit device pixels per page unit.
inline QImage renderPage(const RecordedPage &page, QSize pixels, qreal pixelsPerUnit)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(pixelsPerUnit, pixelsPerUnit);
    page.replay(painter);
    return image;
}

// The smallest rectangle holding every pixel darker than mid-grey; null for a blank image.
inline QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(row[x]) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace zanomi::testing
