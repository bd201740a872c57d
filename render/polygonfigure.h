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

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QString>

#include "generator/problemset.h"
#include "render/textplacement.h"

namespace zanomi {

class PageSurface;
class RandomSource;

struct FigureGeometry
{
    std::vector<QPoint> vertices;
    std::vector<QPoint> labels;
};

// Vertex and label points for a polygon kind (0 triangle .. 3 hexagon); empty for any
// other kind.
FigureGeometry figureGeometry(int polygonKind, QPoint centre, int radius);

// The anchor of label j for a polygon kind.
TextAnchor labelAnchor(int polygonKind, int label);

// The edge value of two vertex values as printed: the true sum (operation 0) or product
// (operation 1), computed wide enough never to wrap; empty for any other operation.
QString edgeValueText(int operation, std::int32_t first, std::int32_t second);

enum class FigureForm { Question = 0, Answer = 1 };

struct FigureRequest
{
    int polygonKind = 0;
    QPoint centre;
    int radius = 300;
    int vertexFontHeight = 80;
    int penWidth = 2;
    int form = 0;      // 0 question, 1 answer; any other form draws no vertex numbers
    int operation = 0; // 0 sums, 1 products; any other draws no edge values
    int hint = 0;      // 1 shows one random vertex number in question form
    // Question form: the vertices the hint is drawn from (bit k for vertex k), all by default.
    std::uint8_t hintChoices = 0x3f;
    // Answer form: the vertex the question showed as its hint, or -1. A puzzle that still has
    // another answer gets the mark under its figure.
    int shownHint = -1;
};

// The mark under an answer figure whose puzzle has more than one answer.
QString otherAnswerMarkText();
inline constexpr int kOtherAnswerMarkHeight = 40;

// Draws one figure: outline, circles, edge values, then the vertex numbers of the form.
// The answer form writes vertices 0 .. vertexCount-1, and the mark when the puzzle has
// another answer. A number too wide for its circle, or an edge value too wide for its room
// (clear of the circles, inside the figure's share of the sheet and the printable area), is
// drawn just so much smaller that it fits. Returns the vertex shown as the hint, or -1.
int drawPolygonFigure(PageSurface &surface, const FigureRequest &request, const Puzzle &puzzle,
                      int vertexCount, RandomSource &random);

// Half the width and half the height of the room a figure's texts keep to, round its centre:
// the six figures' rooms tile the sheet without touching. On a side where no other figure can
// stand (the room would reach off the sheet within another room's width) it extends to the
// printable area's edge.
inline constexpr int kFigureRoomHalfWidth = 445;
inline constexpr int kFigureRoomHalfHeight = 420;

// The room between an upright edge of the hexagon and its value.
inline constexpr int kUprightLabelGap = 10;

} // namespace zanomi
