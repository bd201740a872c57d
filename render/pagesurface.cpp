// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pagesurface.h"

#include <QRect>

namespace zanomi {

// Clears only the four style flags; face, height, colour and stretch stay as last set.
void PageSurface::setFontPlain()
{
    CanvasFont &font = m_canvas.font;
    font.bold = font.italic = font.underline = font.strikeOut = false;
}

void PageSurface::CircleAt(int x, int y, int diameter)
{
    const int r = radiusOf(diameter);
    // Both sides are 2 * r, so the centre stays on a whole unit: diameter 161 gives r = 81 and a
    // square 162 wide.
    m_canvas.ellipse(QRect(x - r, y - r, 2 * r, 2 * r));
}

TextExtent PageSurface::extentOf(const QString &text) const
{
    return m_canvas.extent(text);
}

// The brush stays clear afterwards, so a filled shape drawn next must call setBrushClear(false)
// first, as drawOutline() does.
void PageSurface::textAt(TextAnchor where, int x, int y, const QString &text)
{
    // Anchored texts never get a background box.
    m_canvas.brush.isClear = true;
    // The extent is measured in the current font, so face, height and stretch must be set before
    // the call. inkAt() in the polygon figure computes the same corner, which keeps fitted and
    // drawn positions equal.
    const QPoint topLeft = placeText(QPoint(x, y), where, extentOf(text));
    m_canvas.textOut(topLeft.x(), topLeft.y(), text);
}

// These shorthands go through textAt(), so they too leave the brush clear.
void PageSurface::TextAtTopLeft(int x, int y, const QString &text) { textAt(TextAnchor::TopLeft, x, y, text); }
void PageSurface::TextAtMiddleLeft(int x, int y, const QString &text) { textAt(TextAnchor::MiddleLeft, x, y, text); }
void PageSurface::TextAtBottomLeft(int x, int y, const QString &text) { textAt(TextAnchor::BottomLeft, x, y, text); }
void PageSurface::TextAtTopCenter(int x, int y, const QString &text) { textAt(TextAnchor::TopCenter, x, y, text); }
void PageSurface::TextAtCenter(int x, int y, const QString &text) { textAt(TextAnchor::Center, x, y, text); }
void PageSurface::TextAtTopRight(int x, int y, const QString &text) { textAt(TextAnchor::TopRight, x, y, text); }
void PageSurface::TextAtMiddleRight(int x, int y, const QString &text) { textAt(TextAnchor::MiddleRight, x, y, text); }
void PageSurface::TextAtBottomRight(int x, int y, const QString &text) { textAt(TextAnchor::BottomRight, x, y, text); }

} // namespace zanomi
