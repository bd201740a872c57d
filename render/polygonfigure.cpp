// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "polygonfigure.h"

#include <array>
#include <cmath>
#include <numbers>

#include "pagesurface.h"
#include "randomsource.h"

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
constexpr std::array<PolygonShape, 4> kShapes{{
    {3, -90, -30, {A::BottomLeft, A::BottomRight, A::TopCenter}},
    {4, -90, -45, {A::BottomLeft, A::BottomRight, A::TopRight, A::TopLeft}},
    {5, -90, -54, {A::BottomLeft, A::BottomRight, A::TopRight, A::TopCenter, A::TopLeft}},
    {6, -90, -60,
     {A::BottomLeft, A::BottomRight, A::MiddleRight, A::TopRight, A::TopLeft, A::MiddleLeft}},
}};

bool isKnownKind(int polygonKind)
{
    return polygonKind >= 0 && polygonKind < int(kShapes.size());
}

// The polygon's inradius, so every label point is its edge's midpoint.
double labelDistance(int polygonKind, int radius)
{
    const double r = radius;
    switch (polygonKind) {
    case 0: return r / 2;
    case 1: return std::sqrt(r * r / 2);
    case 2: return r * std::cos(36.0 * std::numbers::pi / 180);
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

} // namespace

FigureGeometry figureGeometry(int polygonKind, QPoint centre, int radius)
{
    FigureGeometry geometry;
    if (!isKnownKind(polygonKind))
        return geometry;
    const PolygonShape &shape = kShapes[polygonKind];
    const double step = 360.0 / shape.vertexCount;
    const double distance = labelDistance(polygonKind, radius);
    for (int k = 0; k < shape.vertexCount; ++k) {
        geometry.vertices.push_back(pointAt(centre, radius, shape.firstVertexAngle - step * k));
        geometry.labels.push_back(pointAt(centre, distance, shape.firstLabelAngle - step * k));
    }
    return geometry;
}

TextAnchor labelAnchor(int polygonKind, int label)
{
    if (!isKnownKind(polygonKind) || label < 0 || label >= kShapes[polygonKind].vertexCount)
        return TextAnchor::Center;
    return kShapes[polygonKind].anchors[label];
}

QString edgeValueText(int operation, std::int32_t first, std::int32_t second)
{
    const std::int64_t a = first;
    const std::int64_t b = second;
    switch (operation) {
    case 0: return QString::number(a + b);
    case 1: return QString::number(a * b);
    default: return {};
    }
}

void drawPolygonFigure(PageSurface &surface, const FigureRequest &request, const Puzzle &puzzle,
                       int vertexCount, RandomSource &random)
{
    surface.setPenWidth(request.penWidth);
    const FigureGeometry geometry = figureGeometry(request.polygonKind, request.centre, request.radius);
    if (geometry.vertices.empty())
        return;
    const int n = int(geometry.vertices.size());
    const auto &vertices = geometry.vertices;
    const int fontHeight = request.vertexFontHeight;

    surface.moveTo(vertices[0].x(), vertices[0].y());
    for (int k = 1; k < n; ++k)
        surface.lineTo(vertices[k].x(), vertices[k].y());
    surface.lineTo(vertices[0].x(), vertices[0].y());

    // The circles come after the outline so their white fill hides the line ends.
    surface.setBrushColor(Qt::white);
    surface.setBrushClear(false);
    for (const QPoint &vertex : vertices)
        surface.CircleAt(vertex.x(), vertex.y(), 2 * fontHeight);

    surface.setFontHeight(3 * fontHeight / 4);
    if (request.operation == 0 || request.operation == 1) {
        for (int j = 0; j < n; ++j) {
            const Vertex &from = puzzle.vertices[(j + n - 1) % n];
            const Vertex &to = puzzle.vertices[j];
            const QPoint at = geometry.labels[j];
            surface.textAt(labelAnchor(request.polygonKind, j), at.x(), at.y(),
                           edgeValueText(request.operation, from.value, to.value));
        }
    }

    if (request.form == int(FigureForm::Question)) {
        surface.setFontHeight(fontHeight);
        if (request.hint == 1) {
            const int k = int(random.draw(std::uint64_t(n)));
            surface.TextAtCenter(vertices[k].x(), vertices[k].y(), puzzle.vertices[k].text);
        }
    } else if (request.form == int(FigureForm::Answer)) {
        surface.setFontHeight(fontHeight);
        const int count = std::min(vertexCount, kMaxVertexCount);
        for (int k = 0; k < count && k < n; ++k)
            surface.TextAtCenter(vertices[k].x(), vertices[k].y(), puzzle.vertices[k].text);
    }
}

} // namespace zanomi
