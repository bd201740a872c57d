// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The drawing surface of the page being recorded, in tenths of a millimetre from the
// sheet's top-left corner (x right, y down).
//
// It adds to the recording canvas what the worksheet draws with: circles by centre and
// diameter, and texts anchored to a point by one of eight anchors.

#include <QColor>
#include <QString>

#include "render/pagecanvas.h"
#include "render/textplacement.h"

namespace zanomi {

class PageSurface
{
public:
    explicit PageSurface(PageCanvas &canvas) : m_canvas(canvas) {}

    PageCanvas &canvas() { return m_canvas; }

    void setPenWidth(int width) { m_canvas.pen.width = width; }
    void setBrushColor(const QColor &color) { m_canvas.brush.color = color; }
    void setBrushClear(bool isClear) { m_canvas.brush.isClear = isClear; }
    void setFontFace(const QString &face) { m_canvas.font.face = face; }
    void setFontHeight(int height) { m_canvas.font.height = height; }
    void setFontColor(const QColor &color) { m_canvas.font.color = color; }
    void setFontPlain();

    void moveTo(int x, int y) { m_canvas.moveTo(x, y); }
    void lineTo(int x, int y) { m_canvas.lineTo(x, y); }

    // The circle inscribed in the square of side 2r round (x, y), r being half the
    // diameter rounded half away from zero; outlined with the pen, filled with the brush.
    void CircleAt(int x, int y, int diameter);

    void TextAtTopLeft(int x, int y, const QString &text);
    void TextAtMiddleLeft(int x, int y, const QString &text);
    void TextAtBottomLeft(int x, int y, const QString &text);
    void TextAtTopCenter(int x, int y, const QString &text);
    void TextAtCenter(int x, int y, const QString &text);
    void TextAtTopRight(int x, int y, const QString &text);
    void TextAtMiddleRight(int x, int y, const QString &text);
    void TextAtBottomRight(int x, int y, const QString &text);
    void textAt(TextAnchor where, int x, int y, const QString &text);

    // W, H and the overhangs of a text in the current font.
    TextExtent extentOf(const QString &text) const;

private:
    PageCanvas &m_canvas;
};

// Radius for a diameter: half of it, rounded half away from zero (160 -> 80, 161 -> 81).
constexpr int radiusOf(int diameter)
{
    return diameter >= 0 ? (diameter + 1) / 2 : -((-diameter + 1) / 2);
}

} // namespace zanomi
