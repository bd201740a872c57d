// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/polygonfigure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include <QRect>

#include "generator/answercounter.h"
#include "render/pagesurface.h"
#include "render/sheet.h"

namespace zanomi {

namespace {

struct PolygonShape
{
    double firstVertexAngle; // degrees; each next vertex turns by -360/n
    double firstLabelAngle;
    std::array<TextAnchor, kMaxVertexCount> anchors;
};

using A = TextAnchor;

// One shape per polygon kind, in item order; the kind's corners are vertexCountOf(kind).
// Label anchors keep every value outside its edge: upper edges carry the value on their
// midpoint, lower edges hang it below, the bottom edge of the triangle and pentagon centres
// it, and the upright edges of the hexagon centre it beside them.
constexpr std::array<PolygonShape, kPolygonKindCount> kShapes{{
    {-90, -30, {A::BottomLeft, A::BottomRight, A::TopCenter}},
    {-90, -45, {A::BottomLeft, A::BottomRight, A::TopRight, A::TopLeft}},
    {-90, -54, {A::BottomLeft, A::BottomRight, A::TopRight, A::TopCenter, A::TopLeft}},
    {-90, -60, {A::BottomLeft, A::BottomRight, A::MiddleRight, A::TopRight, A::TopLeft, A::MiddleLeft}},
}};

bool isKnownKind(PolygonKind polygonKind)
{
    return int(polygonKind) >= 0 && int(polygonKind) < int(kShapes.size());
}

// The polygon's inradius, so every label point is its edge's midpoint.
double labelDistance(PolygonKind polygonKind, int radius)
{
    const double r = radius;
    switch (polygonKind) {
    case PolygonKind::Triangle: return r / 2;
    case PolygonKind::Square: return std::sqrt(r * r / 2);
    case PolygonKind::Pentagon: return r * std::cos(36.0 * std::numbers::pi / 180);
    default: return r * std::cos(30.0 * std::numbers::pi / 180);
    }
}

QPoint pointAt(QPoint centre, double distance, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    // Cut toward zero, not rounded: the figure sits on whole tenths of a millimetre.
    return {centre.x() + int(std::trunc(distance * std::cos(radians))),
            centre.y() + int(std::trunc(distance * std::sin(radians)))};
}

// A number is set as readably as its place allows. It keeps its full height if it can; else
// it is drawn smaller, down to the height a pupil still reads without effort (4 mm); then
// narrower, down to 60 % of its natural width; and only a number that does not fit even so
// is broken over two lines, then three, each tried the same way. Past that (no number of the
// worksheet comes there) it shrinks further, down to where digits no longer print as digits.
constexpr int kReadableTextHeight = 40;
constexpr int kNarrowestStretch = 60;
constexpr int kStretchStep = 5;
constexpr int kMostLines = 3;
constexpr int kSmallestTextHeight = 10;

// Whether the box keeps clear of a circle of radius r round the point (the pen's half width
// and one unit included in r).
bool clearOfCircle(const QRect &box, QPoint centre, int r)
{
    const int dx = std::max({box.left() - centre.x(), 0, centre.x() - box.right()});
    const int dy = std::max({box.top() - centre.y(), 0, centre.y() - box.bottom()});
    return std::int64_t(dx) * dx + std::int64_t(dy) * dy > std::int64_t(r) * r;
}

// Whether the whole box lies inside the circle.
bool insideCircle(const QRect &box, QPoint centre, int r)
{
    const auto inside = [&](int x, int y) {
        const std::int64_t dx = x - centre.x();
        const std::int64_t dy = y - centre.y();
        return dx * dx + dy * dy <= std::int64_t(r) * r;
    };
    return inside(box.left(), box.top()) && inside(box.right(), box.top())
        && inside(box.left(), box.bottom()) && inside(box.right(), box.bottom());
}

// The ink of a text anchored at a point in the surface's current font.
QRect inkAt(PageSurface &surface, TextAnchor anchor, QPoint at, const QString &text)
{
    const QPoint topLeft = placeText(at, anchor, surface.extentOf(text));
    return surface.canvas().inkBounds(text).translated(topLeft);
}

// The ink together with the character cells, which a reader of the page (a PDF's text layer)
// takes as the text's box.
QRect boxAt(PageSurface &surface, TextAnchor anchor, QPoint at, const QString &text)
{
    const TextExtent extent = surface.extentOf(text);
    const QPoint topLeft = placeText(at, anchor, extent);
    return surface.canvas().inkBounds(text).translated(topLeft) | QRect(topLeft, QSize(extent.width, extent.cellHeight));
}

// A number broken into `count` lines of digits as even as can be, the longer lines first and
// the sign with the first digits; fewer lines where it has fewer digits.
QStringList numberLines(const QString &text, int count)
{
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    count = int(std::clamp<qsizetype>(count, 1, std::max<qsizetype>(digits, 1)));
    QStringList lines;
    qsizetype from = sign;
    for (int line = 0; line < count; ++line) {
        const qsizetype length = digits / count + (line < digits % count ? 1 : 0);
        lines << text.mid(line == 0 ? 0 : from, line == 0 ? sign + length : length);
        from += length;
    }
    return lines;
}

// How the lines of a text stand round an anchor point: as one block placed by the anchor,
// each line aligned to the anchor's side (left, centre, right), one cell height apart.
struct PlacedLine
{
    QString text;
    TextAnchor anchor; // a top anchor: the line hangs from its point
    QPoint at;
};

std::vector<PlacedLine> placeLines(PageSurface &surface, TextAnchor anchor, QPoint at, const QStringList &lines)
{
    if (lines.size() == 1)
        return {{lines.first(), anchor, at}};
    const int cell = surface.extentOf(lines.first()).cellHeight;
    const int total = cell * int(lines.size());
    int top = at.y();
    TextAnchor lineAnchor = TextAnchor::TopCenter;
    switch (anchor) {
    case TextAnchor::TopLeft: lineAnchor = TextAnchor::TopLeft; break;
    case TextAnchor::MiddleLeft: lineAnchor = TextAnchor::TopLeft; top -= halfRoundedUp(total); break;
    case TextAnchor::BottomLeft: lineAnchor = TextAnchor::TopLeft; top -= total; break;
    case TextAnchor::TopCenter: break;
    case TextAnchor::Center: top -= halfRoundedUp(total); break;
    case TextAnchor::TopRight: lineAnchor = TextAnchor::TopRight; break;
    case TextAnchor::MiddleRight: lineAnchor = TextAnchor::TopRight; top -= halfRoundedUp(total); break;
    case TextAnchor::BottomRight: lineAnchor = TextAnchor::TopRight; top -= total; break;
    }
    std::vector<PlacedLine> placed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        placed.push_back({lines[i], lineAnchor, QPoint(at.x(), top + cell * int(i))});
    return placed;
}

// The ink, and the ink with the character cells, of lines placed so, in the current font.
QRect blockInk(PageSurface &surface, const std::vector<PlacedLine> &lines, QPoint offset = {})
{
    QRect ink;
    for (const PlacedLine &line : lines)
        ink |= inkAt(surface, line.anchor, line.at + offset, line.text);
    return ink;
}

QRect blockBox(PageSurface &surface, const std::vector<PlacedLine> &lines, QPoint offset = {})
{
    QRect box;
    for (const PlacedLine &line : lines)
        box |= boxAt(surface, line.anchor, line.at + offset, line.text);
    return box;
}

void setStretch(PageSurface &surface, int stretch)
{
    surface.canvas().font.stretch = stretch;
}

// Sets the surface's font to the most readable way the number fits (see kReadableTextHeight)
// and returns its lines; `fits` tells whether lines fit in the surface's current font. A
// smaller or narrower text can meet what a larger one cleared, so every step is tried.
QStringList fitNumber(PageSurface &surface, int full, const QString &text,
                      const std::function<bool(const QStringList &)> &fits)
{
    const int readable = std::min(kReadableTextHeight, full);
    int lastCount = 0;
    for (int count = 1; count <= kMostLines; ++count) {
        const QStringList lines = numberLines(text, count);
        if (int(lines.size()) == lastCount)
            break;
        lastCount = int(lines.size());
        setStretch(surface, 100);
        for (int height = full; height >= readable; --height) {
            surface.setFontHeight(height);
            if (fits(lines))
                return lines;
        }
        for (int stretch = 100 - kStretchStep; stretch >= kNarrowestStretch; stretch -= kStretchStep) {
            setStretch(surface, stretch);
            if (fits(lines))
                return lines;
        }
    }
    const QStringList lines = numberLines(text, kMostLines);
    setStretch(surface, kNarrowestStretch);
    int height = readable - 1;
    for (; height > std::min(kSmallestTextHeight, full); --height) {
        surface.setFontHeight(height);
        if (fits(lines))
            break;
    }
    surface.setFontHeight(height);
    return lines;
}

void drawLines(PageSurface &surface, const std::vector<PlacedLine> &lines)
{
    for (const PlacedLine &line : lines)
        surface.textAt(line.anchor, line.at.x(), line.at.y(), line.text);
}

// How far a text drawn smaller moves up or down so that the edge of its ink on the anchor's
// side stays where the full-size text has it: shrinking a value beside an edge must not bring
// it nearer the edge's line or the circles at its ends.
int keptSide(TextAnchor anchor, const QRect &fullInk, const QRect &ink)
{
    switch (anchor) {
    case TextAnchor::TopLeft:
    case TextAnchor::TopCenter:
    case TextAnchor::TopRight:
        return fullInk.top() - ink.top();
    case TextAnchor::BottomLeft:
    case TextAnchor::BottomRight:
        return fullInk.bottom() - ink.bottom();
    default:
        return (fullInk.top() + fullInk.bottom()) / 2 - (ink.top() + ink.bottom()) / 2;
    }
}

// Which way is off the edge for a value drawn smaller: down for a value hanging below its
// edge, up for one standing on it, none for the values beside the hexagon's upright edges.
int awayFromEdge(TextAnchor anchor)
{
    switch (anchor) {
    case TextAnchor::TopLeft:
    case TextAnchor::TopCenter:
    case TextAnchor::TopRight:
        return 1;
    case TextAnchor::BottomLeft:
    case TextAnchor::BottomRight:
        return -1;
    default:
        return 0;
    }
}

// Units a text's box may come out wider in a PDF reader than the canvas measures it.
constexpr int kMeasureSlack = 2;

// How far a value drawn smaller may step off its edge to clear a circle it passes over.
constexpr int kLargestStepOff = 15;

// Where the value of label j is anchored: on the edge's midpoint, or for the upright edges
// of the hexagon a little off the line, as the slanting edges' values are.
QPoint labelPoint(PolygonKind polygonKind, int j, QPoint midpoint)
{
    const TextAnchor anchor = labelAnchor(polygonKind, j);
    if (anchor == TextAnchor::MiddleRight)
        return midpoint - QPoint(kUprightLabelGap, 0);
    if (anchor == TextAnchor::MiddleLeft)
        return midpoint + QPoint(kUprightLabelGap, 0);
    return midpoint;
}

} // namespace

QString otherAnswerMarkText()
{
    return QStringLiteral("別解あり");
}

FigureGeometry figureGeometry(PolygonKind polygonKind, QPoint centre, int radius)
{
    FigureGeometry geometry;
    if (!isKnownKind(polygonKind))
        return geometry;
    const PolygonShape &shape = kShapes[std::size_t(polygonKind)];
    const int n = vertexCountOf(polygonKind);
    const double step = 360.0 / n;
    const double distance = labelDistance(polygonKind, radius);
    for (int k = 0; k < n; ++k) {
        geometry.vertices.push_back(pointAt(centre, radius, shape.firstVertexAngle - step * k));
        geometry.labels.push_back(pointAt(centre, distance, shape.firstLabelAngle - step * k));
    }
    return geometry;
}

TextAnchor labelAnchor(PolygonKind polygonKind, int label)
{
    if (!isKnownKind(polygonKind) || label < 0 || label >= vertexCountOf(polygonKind))
        return TextAnchor::Center;
    return kShapes[std::size_t(polygonKind)].anchors[label];
}

namespace {

// The polygon's lines, then a circle on every corner: the circles come after the outline so
// that their white fill hides the line ends.
void drawOutline(PageSurface &surface, const std::vector<QPoint> &vertices, int circleDiameter)
{
    surface.moveTo(vertices[0].x(), vertices[0].y());
    for (std::size_t k = 1; k < vertices.size(); ++k)
        surface.lineTo(vertices[k].x(), vertices[k].y());
    surface.lineTo(vertices[0].x(), vertices[0].y());

    surface.setBrushColor(Qt::white);
    surface.setBrushClear(false);
    for (const QPoint &vertex : vertices)
        surface.CircleAt(vertex.x(), vertex.y(), circleDiameter);
}

// The room of a figure's texts: its share of the sheet, within the printable area and clear
// of the paper's edge whatever the printer's margins. Towards a side of the sheet where no
// other figure can stand, the room reaches to the edge of the printable area.
QRect textRoom(PageSurface &surface, QPoint centre)
{
    QRect paper(kPaperEdgeClearance, kPaperEdgeClearance, kSheetWidth - 2 * kPaperEdgeClearance,
                kSheetHeight - 2 * kPaperEdgeClearance);
    if (const RecordedPage *page = surface.canvas().target())
        paper = page->placement().sheetInkArea();
    QRect room(centre - QPoint(kFigureRoomHalfWidth, kFigureRoomHalfHeight),
               centre + QPoint(kFigureRoomHalfWidth, kFigureRoomHalfHeight));
    if (room.left() - 2 * kFigureRoomHalfWidth < 0)
        room.setLeft(paper.left());
    if (room.right() + 2 * kFigureRoomHalfWidth > kSheetWidth)
        room.setRight(paper.right());
    room &= paper;
    // A PDF reader measures a text from the widths the file gives its glyphs, which can come
    // out a fraction of a unit wider than the canvas measures it; the room keeps that much.
    room.adjust(kMeasureSlack, kMeasureSlack, -kMeasureSlack, -kMeasureSlack);
    return room;
}

// What the edge values of a figure keep clear of: the room of its texts, and the circles on
// its corners, out to `circleReach` from each corner.
struct EdgeValueBounds
{
    QRect room;
    const std::vector<QPoint> &vertices;
    int circleReach;

    bool keepsClear(const QRect &box, const QRect &ink) const
    {
        return room.contains(box) && std::all_of(vertices.begin(), vertices.end(), [&](QPoint vertex) {
                   return clearOfCircle(ink, vertex, circleReach);
               });
    }
};

// One edge value at its label point, in the edge-value height where it fits, else as
// fitNumber() makes it fit. A value drawn smaller keeps the edge of its ink on the anchor's
// side where the full-size value has it, and one that then passes over a circle may step a
// little further off its edge to clear it.
void drawEdgeValue(PageSurface &surface, TextAnchor anchor, QPoint at, const QString &text, int edgeHeight,
                   const EdgeValueBounds &bounds)
{
    surface.setFontHeight(edgeHeight);
    const QRect fullInk = inkAt(surface, anchor, at, text);
    const int outward = awayFromEdge(anchor);
    QPoint placed = at;
    const QStringList lines = fitNumber(surface, edgeHeight, text, [&](const QStringList &tried) {
        const std::vector<PlacedLine> block = placeLines(surface, anchor, at, tried);
        const QRect ink = blockInk(surface, block);
        const int shift = keptSide(anchor, fullInk, ink);
        const QRect box = blockBox(surface, block, QPoint(0, shift));
        for (int step = 0; step <= (outward ? kLargestStepOff : 0); ++step) {
            const QPoint off(0, shift + outward * step);
            if (bounds.keepsClear(box.translated(0, outward * step), ink.translated(off))) {
                placed = at + off;
                return true;
            }
        }
        return false;
    });
    drawLines(surface, placeLines(surface, anchor, placed, lines));
    setStretch(surface, 100);
}

// The value beside every edge, with its ink clear of the circle lines by more than the pen's
// half width.
void drawEdgeValues(PageSurface &surface, const FigureRequest &request, const Puzzle &puzzle,
                    const FigureGeometry &geometry, int edgeHeight)
{
    const int n = int(geometry.vertices.size());
    const Answer edges = edgeValues(request.operation, n, puzzle);
    const EdgeValueBounds bounds{textRoom(surface, request.centre), geometry.vertices,
                                 radiusOf(2 * request.vertexFontHeight) + request.penWidth / 2};
    for (int j = 0; j < n; ++j) {
        drawEdgeValue(surface, labelAnchor(request.polygonKind, j),
                      labelPoint(request.polygonKind, j, geometry.labels[j]), QString::number(edges[j]),
                      edgeHeight, bounds);
    }
}

// A vertex number in its circle, its ink inside the circle and one unit beyond the pen's half
// width off its line; the font is left at the vertex height.
void drawVertexNumber(PageSurface &surface, const FigureRequest &request, QPoint vertex, const QString &text)
{
    const int fontHeight = request.vertexFontHeight;
    const int inkRadius = radiusOf(2 * fontHeight) - ((request.penWidth + 1) / 2 + 1);
    const QStringList lines = fitNumber(surface, fontHeight, text, [&](const QStringList &tried) {
        return insideCircle(blockInk(surface, placeLines(surface, TextAnchor::Center, vertex, tried)), vertex,
                            inkRadius);
    });
    drawLines(surface, placeLines(surface, TextAnchor::Center, vertex, lines));
    setStretch(surface, 100);
    surface.setFontHeight(fontHeight);
}

// Under an answer figure whose puzzle has another answer: below the figure on its right,
// where no polygon has a line, a circle or a value.
void drawOtherAnswerMark(PageSurface &surface, const FigureRequest &request)
{
    const int fontHeight = request.vertexFontHeight;
    surface.setFontHeight(kOtherAnswerMarkHeight);
    surface.TextAtBottomRight(request.centre.x() + request.radius + fontHeight,
                              request.centre.y() + request.radius + fontHeight, otherAnswerMarkText());
    surface.setFontHeight(fontHeight);
}

} // namespace

void drawPolygonFigure(PageSurface &surface, const FigureRequest &request, const Puzzle &puzzle, int vertexCount)
{
    surface.setPenWidth(request.penWidth);
    const FigureGeometry geometry = figureGeometry(request.polygonKind, request.centre, request.radius);
    if (geometry.vertices.empty())
        return;
    const int n = int(geometry.vertices.size());
    const int fontHeight = request.vertexFontHeight;

    drawOutline(surface, geometry.vertices, 2 * fontHeight);

    const int edgeHeight = 3 * fontHeight / 4;
    surface.setFontHeight(edgeHeight);
    if (isChoice(request.operation))
        drawEdgeValues(surface, request, puzzle, geometry, edgeHeight);

    if (request.form == FigureForm::Question) {
        surface.setFontHeight(fontHeight);
        if (const int hint = request.shownHint; hint >= 0 && hint < n)
            drawVertexNumber(surface, request, geometry.vertices[std::size_t(hint)],
                             puzzle.vertices[std::size_t(hint)].text);
    } else if (request.form == FigureForm::Answer) {
        surface.setFontHeight(fontHeight);
        const int count = std::min({vertexCount, kMaxVertexCount, n});
        for (int k = 0; k < count; ++k)
            drawVertexNumber(surface, request, geometry.vertices[std::size_t(k)], puzzle.vertices[std::size_t(k)].text);
        if (request.otherAnswer)
            drawOtherAnswerMark(surface, request);
    }
}

} // namespace zanomi
