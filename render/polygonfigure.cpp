// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/polygonfigure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>

#include <QRect>

#include "generator/randomsource.h"
#include "render/pagesurface.h"
#include "render/sheet.h"

namespace zanomi {

namespace {

struct PolygonShape
{
    int vertexCount;
    double firstVertexAngle; // degrees; each next vertex turns by -360/n
    double firstLabelAngle;
    std::array<TextAnchor, 6> anchors;
};

using A = TextAnchor;

// Label anchors keep every value outside its edge: upper edges carry the value on their
// midpoint, lower edges hang it below, the bottom edge of the triangle and pentagon centres
// it, and the upright edges of the hexagon centre it beside them.
constexpr std::array<PolygonShape, kPolygonKindCount> kShapes{{
    {3, -90, -30, {A::BottomLeft, A::BottomRight, A::TopCenter}},
    {4, -90, -45, {A::BottomLeft, A::BottomRight, A::TopRight, A::TopLeft}},
    {5, -90, -54, {A::BottomLeft, A::BottomRight, A::TopRight, A::TopCenter, A::TopLeft}},
    {6, -90, -60,
     {A::BottomLeft, A::BottomRight, A::MiddleRight, A::TopRight, A::TopLeft, A::MiddleLeft}},
}};

constexpr bool shapesMatchTheirKinds()
{
    for (int kind = 0; kind < kPolygonKindCount; ++kind) {
        if (kShapes[std::size_t(kind)].vertexCount != vertexCountOf(PolygonKind(kind)))
            return false;
    }
    return true;
}
static_assert(shapesMatchTheirKinds(), "every polygon kind has its shape, with its corners");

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

// Smallest height a number is shrunk to; below it digits no longer print as digits.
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

// The largest font height from `full` down at which the text fits, tried one by one (a
// smaller text can meet what a larger one cleared), or the smallest allowed.
int fittingHeight(PageSurface &surface, int full, const std::function<bool()> &fits)
{
    int height = full;
    for (; height > std::min(kSmallestTextHeight, full); --height) {
        surface.setFontHeight(height);
        if (fits())
            break;
    }
    surface.setFontHeight(height);
    return height;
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
    const double step = 360.0 / shape.vertexCount;
    const double distance = labelDistance(polygonKind, radius);
    for (int k = 0; k < shape.vertexCount; ++k) {
        geometry.vertices.push_back(pointAt(centre, radius, shape.firstVertexAngle - step * k));
        geometry.labels.push_back(pointAt(centre, distance, shape.firstLabelAngle - step * k));
    }
    return geometry;
}

TextAnchor labelAnchor(PolygonKind polygonKind, int label)
{
    if (!isKnownKind(polygonKind) || label < 0 || label >= kShapes[std::size_t(polygonKind)].vertexCount)
        return TextAnchor::Center;
    return kShapes[std::size_t(polygonKind)].anchors[label];
}

QString edgeValueText(Operation operation, std::int32_t first, std::int32_t second)
{
    const std::int64_t a = first;
    const std::int64_t b = second;
    switch (operation) {
    case Operation::Addition: return QString::number(a + b);
    case Operation::Multiplication: return QString::number(a * b);
    }
    return {};
}

int drawPolygonFigure(PageSurface &surface, const FigureRequest &request, const Puzzle &puzzle,
                      int vertexCount, RandomSource &random)
{
    surface.setPenWidth(request.penWidth);
    const FigureGeometry geometry = figureGeometry(request.polygonKind, request.centre, request.radius);
    if (geometry.vertices.empty())
        return -1;
    const int n = int(geometry.vertices.size());
    const auto &vertices = geometry.vertices;
    const int fontHeight = request.vertexFontHeight;
    const int circleRadius = radiusOf(2 * fontHeight);
    // Numbers in a circle keep one unit beyond the pen's half width off its line.
    const int clearance = (request.penWidth + 1) / 2 + 1;

    surface.moveTo(vertices[0].x(), vertices[0].y());
    for (int k = 1; k < n; ++k)
        surface.lineTo(vertices[k].x(), vertices[k].y());
    surface.lineTo(vertices[0].x(), vertices[0].y());

    // The circles come after the outline so their white fill hides the line ends.
    surface.setBrushColor(Qt::white);
    surface.setBrushClear(false);
    for (const QPoint &vertex : vertices)
        surface.CircleAt(vertex.x(), vertex.y(), 2 * fontHeight);

    // The room of this figure's texts: its share of the sheet, within the printable area.
    // Towards a side of the sheet where no other figure can stand, the room reaches to the
    // edge of the printable area.
    QRect paper(0, 0, kSheetWidth, kSheetHeight);
    if (const RecordedPage *page = surface.canvas().target(); page && !page->printableArea().isEmpty())
        paper &= page->printableArea();
    QRect room(request.centre - QPoint(kFigureRoomHalfWidth, kFigureRoomHalfHeight),
               request.centre + QPoint(kFigureRoomHalfWidth, kFigureRoomHalfHeight));
    if (room.left() - 2 * kFigureRoomHalfWidth < 0)
        room.setLeft(paper.left());
    if (room.right() + 2 * kFigureRoomHalfWidth > kSheetWidth)
        room.setRight(paper.right());
    room &= paper;

    const int edgeHeight = 3 * fontHeight / 4;
    surface.setFontHeight(edgeHeight);
    if (isChoice(request.operation)) {
        for (int j = 0; j < n; ++j) {
            const Vertex &from = puzzle.vertices[(j + n - 1) % n];
            const Vertex &to = puzzle.vertices[j];
            const TextAnchor anchor = labelAnchor(request.polygonKind, j);
            const QPoint at = labelPoint(request.polygonKind, j, geometry.labels[j]);
            const QString text = edgeValueText(request.operation, from.value, to.value);
            surface.setFontHeight(edgeHeight);
            const QRect fullInk = inkAt(surface, anchor, at, text);
            QPoint placed = at;
            const int outward = awayFromEdge(anchor);
            fittingHeight(surface, edgeHeight, [&] {
                QRect ink = inkAt(surface, anchor, at, text);
                const int shift = keptSide(anchor, fullInk, ink);
                ink.translate(0, shift);
                const QRect box = boxAt(surface, anchor, at, text).translated(0, shift);
                // Within the room, and with its ink clear of the circle lines by more than the
                // pen's half width; a value that passes over a circle may step a little further
                // off its edge to clear it.
                const auto clear = [&](int step) {
                    return room.contains(box.translated(0, step))
                        && std::all_of(vertices.begin(), vertices.end(), [&](QPoint vertex) {
                               return clearOfCircle(ink.translated(0, step), vertex,
                                                    circleRadius + request.penWidth / 2);
                           });
                };
                for (int step = 0; step <= (outward ? kLargestStepOff : 0); ++step) {
                    if (clear(outward * step)) {
                        placed = at + QPoint(0, shift + outward * step);
                        return true;
                    }
                }
                return false;
            });
            surface.textAt(anchor, placed.x(), placed.y(), text);
        }
    }

    const auto drawVertexNumber = [&](int k) {
        const QString &text = puzzle.vertices[k].text;
        fittingHeight(surface, fontHeight, [&] {
            return insideCircle(inkAt(surface, TextAnchor::Center, vertices[k], text), vertices[k],
                                circleRadius - clearance);
        });
        surface.TextAtCenter(vertices[k].x(), vertices[k].y(), text);
        surface.setFontHeight(fontHeight);
    };

    int shownHint = -1;
    if (request.form == FigureForm::Question) {
        surface.setFontHeight(fontHeight);
        if (request.hint == Hint::OneVertex) {
            // One draw among the vertices allowed; with all of them allowed, U(n) as ever.
            const std::uint32_t allowed = request.hintChoices & ((1u << n) - 1);
            const int choices = std::popcount(allowed);
            if (choices == n || choices == 0) {
                shownHint = int(random.draw(std::uint64_t(n)));
            } else {
                int pick = int(random.draw(std::uint64_t(choices)));
                for (int k = 0; k < n; ++k) {
                    if (((allowed >> k) & 1u) && pick-- == 0) {
                        shownHint = k;
                        break;
                    }
                }
            }
            drawVertexNumber(shownHint);
        }
    } else if (request.form == FigureForm::Answer) {
        surface.setFontHeight(fontHeight);
        const int count = std::min(vertexCount, kMaxVertexCount);
        for (int k = 0; k < count && k < n; ++k)
            drawVertexNumber(k);
        if (hasOtherAnswer(puzzle, request.shownHint)) {
            // Below the figure on its right, where no polygon has a line, a circle or a value.
            surface.setFontHeight(kOtherAnswerMarkHeight);
            surface.TextAtBottomRight(request.centre.x() + request.radius + fontHeight,
                                      request.centre.y() + request.radius + fontHeight,
                                      otherAnswerMarkText());
            surface.setFontHeight(fontHeight);
        }
    }
    return shownHint;
}

} // namespace zanomi
