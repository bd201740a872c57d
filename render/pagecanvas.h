// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A recording canvas for one printed page.
//
// Drawing happens once, in page units (tenths of a millimetre from the sheet's top-left
// corner, x right, y down), and is kept as a list of resolved commands: every command
// carries the pen, brush or font it was drawn with. The same list is replayed onto the
// preview's screen, onto the printer and into a PDF, so all three show the same thing.
//
// Font heights follow the worksheet's convention: a positive height is the character cell
// (ascent plus descent), a negative one the character height without internal leading.
// Text is measured with the same font it is replayed with, hinting off, so that widths and
// bearings do not depend on the device.

#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include "render/pageplacement.h"
#include "render/textplacement.h"

class QPainter;

namespace zanomi {

struct CanvasPen
{
    int width = 1;
    QColor color = Qt::black;

    bool operator==(const CanvasPen &) const = default;
};

struct CanvasBrush
{
    QColor color = Qt::white;
    bool isClear = true;
};

// The font height every document starts with, and what a height of 0 stands for: 10.5 points,
// 3.7 mm of character height without internal leading.
inline constexpr int kDefaultFontHeight = -37;

struct CanvasFont
{
    QString face;
    int height = kDefaultFontHeight;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Width of the glyphs in percent of their natural width: below 100 a text is condensed
    // to fit a line, its height unchanged.
    int stretch = 100;

    bool operator==(const CanvasFont &) const = default;
};

// The default face of a new document: the Gothic face of the worksheet.
QString defaultCanvasFace();

// The Qt font that prints a canvas font: the face at a fixed reference pixel size and the
// factor that scales it to page units. Qt's pixel sizes are whole numbers, and a font sized
// directly in page units would miss many cell heights by a unit (50 would come out 49).
// Each canvas font is resolved once on each thread and kept, with the texts measured and laid
// out in it, for every later page (render/measuredfont.h).
struct ResolvedFont
{
    QFont font;
    qreal scale = 1.0; // page units per pixel of font
};
ResolvedFont resolveFont(const CanvasFont &font);

struct LineCommand
{
    QPoint from;
    QPoint to;
    CanvasPen pen;
};

struct EllipseCommand
{
    QRect bounds; // the square the circle is inscribed in, right and bottom edges exclusive
    CanvasPen pen;
    CanvasBrush brush;
};

struct TextCommand
{
    QPoint topLeft; // top-left corner of the first character cell
    QString text;
    CanvasFont font;
    CanvasBrush brush;
};

using DrawCommand = std::variant<LineCommand, EllipseCommand, TextCommand>;

// Measures of a text in a canvas font, in page units.
struct TextMeasure
{
    int width = 0;          // advance width of the whole text
    int cellHeight = 0;     // ascent plus descent
    int ascent = 0;
};

struct CharBearings
{
    int left = 0;  // negative when the ink reaches left of the cell
    int right = 0; // negative when the ink reaches right of the advance
    bool known = false;
};

class RecordedPage
{
public:
    explicit RecordedPage(const PagePlacement &placement = {})
        : m_placement(placement), m_layoutArea(placement.sheetArea())
    {
    }

    const std::vector<DrawCommand> &commands() const { return m_commands; }
    // Where drawing may go, in page units; empty for no limit.
    QRect printableArea() const { return m_placement.sheetArea(); }
    // Where the page was laid out to be seen when it was drawn, in page units; empty for no
    // limit. What lies beyond was never meant to show.
    QRect layoutArea() const { return m_layoutArea; }
    // The paper the page is printed on and where the sheet stands on it.
    const PagePlacement &placement() const { return m_placement; }
    // The paper the page is laid out for, before anything is drawn on it.
    void setPlacement(const PagePlacement &placement)
    {
        m_placement = placement;
        m_layoutArea = placement.sheetArea();
    }
    // The page as it is, put on another paper.
    void placeOn(const PagePlacement &placement) { m_placement = placement; }
    void append(DrawCommand command) { m_commands.push_back(std::move(command)); }

    // Replays the page on a painter whose coordinates are tenths of a millimetre on the
    // paper: the sheet is drawn where its placement puts it, clipped to the printable area
    // when one is known. On A4 paper these are the page units themselves.
    void replay(QPainter &painter) const;

private:
    PagePlacement m_placement;
    QRect m_layoutArea;
    std::vector<DrawCommand> m_commands;
};

// The drawing state and operations of the page being recorded.
class PageCanvas
{
public:
    CanvasPen pen;
    CanvasBrush brush;
    CanvasFont font;

    void setTarget(RecordedPage *page) { m_page = page; }
    RecordedPage *target() const { return m_page; }

    void moveTo(int x, int y) { m_position = {x, y}; }
    void lineTo(int x, int y);
    void ellipse(const QRect &bounds);
    void textOut(int x, int y, const QString &text);

    TextMeasure measure(const QString &text) const;
    // What places the text by an anchor: its width, the cell height of "Hg" and the overhangs
    // of its first and last whole characters.
    TextExtent extent(const QString &text) const;
    // The box the text's ink covers, from the top-left corner of its first character cell.
    QRect inkBounds(const QString &text) const;
    // Bearings of one whole character (a surrogate pair counts as one).
    CharBearings bearings(QStringView character) const;

private:
    RecordedPage *m_page = nullptr;
    QPoint m_position;
};

} // namespace zanomi
