// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One puzzle figure: a regular polygon with a white circle on every vertex and, just
// outside each edge, the sum or product of the edge's two vertex numbers.
//
// Vertex 0 stands at the top and the vertices follow one another counter-clockwise as seen
// on the sheet. Label j belongs to the edge from vertex j-1 to vertex j (label 0 to the edge
// from the last vertex back to vertex 0) and stands at that edge's midpoint, anchored so
// that the text lies outside the polygon. Positions are cut toward zero, never rounded.

#include <vector>

#include <QPoint>
#include <QString>

#include "generator/problemset.h"
#include "render/sheet.h"
#include "render/textplacement.h"

namespace zanomi {

class PageSurface;

struct FigureGeometry
{
    std::vector<QPoint> vertices;
    std::vector<QPoint> labels;
};

// Vertex and label points for a polygon kind; empty for a value that is no kind.
FigureGeometry figureGeometry(PolygonKind polygonKind, QPoint centre, int radius);

// The anchor of label j for a polygon kind.
TextAnchor labelAnchor(PolygonKind polygonKind, int label);

// The two forms of a figure, 0 and 1 as the worksheet numbers them.
enum class FigureForm { Question = 0, Answer = 1 };
inline constexpr int kFigureFormCount = 2;

struct FigureRequest
{
    PolygonKind polygonKind = PolygonKind::Triangle;
    QPoint centre;
    int radius = 300;
    int vertexFontHeight = 80;
    int penWidth = 2;
    FigureForm form = FigureForm::Question; // any other value draws no vertex numbers
    Operation operation = Operation::Addition; // any other value draws no edge values
    // Question form: the vertex shown as the hint, or kNoHint (chosen when the worksheet was
    // made, never here: a figure drawn twice draws the same).
    int shownHint = kNoHint;
    // Answer form: the puzzle still has another answer, the hint shown considered; the mark
    // goes under its figure.
    bool otherAnswer = false;
};

// The mark under an answer figure whose puzzle has more than one answer.
QString otherAnswerMarkText();
inline constexpr int kOtherAnswerMarkHeight = 40;

// Draws one figure: outline, circles, edge values, then the vertex numbers of the form.
// The answer form writes vertices 0 .. vertexCount-1, and the mark when the puzzle has
// another answer. A number too wide for its circle, or an edge value too wide for its room
// (clear of the circles, inside the figure's share of the sheet and the printable area), is
// drawn just so much smaller that it fits, but no smaller than a pupil reads without effort
// (4 mm): below that it is drawn narrower, and the longest numbers of products are broken
// over two lines. A hint that is no vertex of the polygon is not drawn.
void drawPolygonFigure(PageSurface &surface, const FigureRequest &request, const Puzzle &puzzle, int vertexCount);

// Half the width and half the height of the room a figure's texts keep to, round its centre:
// the six figures' rooms tile the sheet 3 mm apart, so that the numbers of two figures never
// read as one. On a side where no other figure can stand (the room would reach off the sheet
// within another room's width) it extends to the printable area's edge, but never nearer the
// paper's edge than 3 mm, whatever the printer's margins.
inline constexpr int kFigureRoomHalfWidth = 435;
inline constexpr int kFigureRoomHalfHeight = 410;

// The room between an upright edge of the hexagon and its value.
inline constexpr int kUprightLabelGap = 10;

} // namespace zanomi
