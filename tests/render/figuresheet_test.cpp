// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One sheet with every polygon kind, in question form with the hint and in answer form, with
// negative and several-digit numbers. The test checks from the recorded ink that every edge
// value stands outside its figure beside its edge, clear of lines and circles, and that every
// vertex number sits in its circle; then it writes the sheet as a picture for a person to look
// at: $ZANOMI_FIGURES_PNG, or figures.png in this test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QLineF>
#include <QPainterPathStroker>
#include <QPolygon>

#include "pagedocument.h"
#include "pageinspection.h"
#include "pagesurface.h"
#include "polygonfigure.h"
#include "randomsource.h"

namespace zanomi {
namespace {

using testing::inkOf;

constexpr int kSheetWidth = 2100;
constexpr int kSheetHeight = 2970;
constexpr QSize kPicture(1240, 1754); // A4 at 150 dots per inch
constexpr int kPenWidth = 2;
constexpr int kFontHeight = 80;
// An edge value's ink keeps within this distance of its edge's midpoint.
constexpr double kBesideEdge = 20;
// A vertex number's ink is centred on its vertex within this.
constexpr double kCentred = 6;

struct SheetFigure
{
    int kind;
    int operation;
    std::vector<std::int32_t> values;
};

const std::vector<SheetFigure> kFigures{
    {0, 0, {-7, 12, 305}},
    {1, 1, {-12, 7, -3, 25}},
    {2, 0, {-125, 48, 9, -3, 1000}},
    {3, 1, {-45, 12, 6, -7, 99, -100}},
};

// The commands one figure added to the page, split by kind.
struct DrawnFigure
{
    const SheetFigure *figure = nullptr;
    int form = 0;
    FigureGeometry geometry;
    std::vector<LineCommand> lines;
    std::vector<EllipseCommand> circles;
    std::vector<TextCommand> edgeValues;
    std::vector<TextCommand> vertexNumbers;
};

Puzzle makePuzzle(const std::vector<std::int32_t> &values)
{
    Puzzle puzzle;
    for (std::size_t k = 0; k < values.size(); ++k)
        puzzle.vertices[k] = Vertex{values[k], QString::number(values[k])};
    return puzzle;
}

class FigureSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.BeginDoc();
        PageSurface surface(document.canvas());
        surface.setFontFace(QStringLiteral("ＭＳ ゴシック"));
        RandomSource random(31);
        // Question forms in the left column, answers in the right, one kind per row; the rows
        // are as tall as each kind reaches, so the four fit on the sheet.
        const std::array<int, 4> rowCentres{390, 1030, 1820, 2552};
        for (std::size_t row = 0; row < kFigures.size(); ++row) {
            for (const int form : {0, 1}) {
                FigureRequest request;
                request.polygonKind = kFigures[row].kind;
                request.centre = QPoint(form == 0 ? 550 : 1550, rowCentres[row]);
                request.radius = 300;
                request.vertexFontHeight = kFontHeight;
                request.penWidth = kPenWidth;
                request.form = form;
                request.operation = kFigures[row].operation;
                request.hint = 1;
                const std::size_t first = page().commands().size();
                drawPolygonFigure(surface, request, makePuzzle(kFigures[row].values),
                                  vertexCountOf(request.polygonKind), random);
                figures.push_back(split(kFigures[row], form, request, first));
            }
        }
        document.EndDoc();
    }

    const RecordedPage &page() const { return document.pages().front(); }

    DrawnFigure split(const SheetFigure &figure, int form, const FigureRequest &request, std::size_t first) const
    {
        DrawnFigure drawn;
        drawn.figure = &figure;
        drawn.form = form;
        drawn.geometry = figureGeometry(request.polygonKind, request.centre, request.radius);
        const std::size_t n = drawn.geometry.vertices.size();
        const auto &commands = page().commands();
        for (std::size_t i = first; i < commands.size(); ++i) {
            if (const auto *line = std::get_if<LineCommand>(&commands[i]))
                drawn.lines.push_back(*line);
            else if (const auto *circle = std::get_if<EllipseCommand>(&commands[i]))
                drawn.circles.push_back(*circle);
            else if (const auto *text = std::get_if<TextCommand>(&commands[i]))
                (drawn.edgeValues.size() < n ? drawn.edgeValues : drawn.vertexNumbers).push_back(*text);
        }
        return drawn;
    }

    PageDocument document;
    std::vector<DrawnFigure> figures;
};

std::string describe(const DrawnFigure &drawn, const char *what, std::size_t index)
{
    return "kind " + std::to_string(drawn.figure->kind) + (drawn.form == 0 ? " question " : " answer ") +
           what + " " + std::to_string(index);
}

// The polygon's inside together with its outline as the pen draws it.
QPainterPath polygonInk(const DrawnFigure &drawn)
{
    QPainterPath outline;
    outline.addPolygon(QPolygonF(QPolygon(QList<QPoint>(drawn.geometry.vertices.begin(),
                                                        drawn.geometry.vertices.end()))));
    outline.closeSubpath();
    QPainterPathStroker pen;
    pen.setWidth(kPenWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen.createStroke(outline).united(outline);
}

QPainterPath circleInk(const EllipseCommand &circle)
{
    QPainterPath path;
    const qreal halfPen = kPenWidth / 2.0;
    path.addEllipse(QRectF(circle.bounds).adjusted(-halfPen, -halfPen, halfPen, halfPen));
    return path;
}

double distanceToRect(QPointF point, const QRectF &rect)
{
    const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
    const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

TEST_F(FigureSheet, EdgeValuesStandOutsideBesideTheirEdgesTouchingNothing)
{
    // Every figure's outline with its inside, and every circle, of the whole sheet.
    std::vector<QPainterPath> obstacles;
    for (const DrawnFigure &drawn : figures) {
        obstacles.push_back(polygonInk(drawn));
        for (const EllipseCommand &circle : drawn.circles)
            obstacles.push_back(circleInk(circle));
    }
    for (const DrawnFigure &drawn : figures) {
        ASSERT_EQ(drawn.edgeValues.size(), drawn.geometry.labels.size());
        for (std::size_t j = 0; j < drawn.edgeValues.size(); ++j) {
            SCOPED_TRACE(describe(drawn, "edge value", j) + " \"" + drawn.edgeValues[j].text.toStdString() + "\"");
            const QPainterPath ink = inkOf(drawn.edgeValues[j]);
            ASSERT_FALSE(ink.isEmpty());
            for (std::size_t i = 0; i < obstacles.size(); ++i)
                EXPECT_FALSE(ink.intersects(obstacles[i])) << "touches a line or circle, or stands inside";
            EXPECT_LE(distanceToRect(drawn.geometry.labels[j], ink.boundingRect()), kBesideEdge)
                << "stands away from its edge";
        }
    }
}

TEST_F(FigureSheet, VertexNumbersAreCentredInTheirCircles)
{
    for (const DrawnFigure &drawn : figures) {
        const std::size_t expected = drawn.form == 0 ? 1 : drawn.geometry.vertices.size();
        ASSERT_EQ(drawn.vertexNumbers.size(), expected) << describe(drawn, "vertex numbers", 0);
        for (std::size_t k = 0; k < drawn.vertexNumbers.size(); ++k) {
            const TextCommand &number = drawn.vertexNumbers[k];
            // The hint may stand on any vertex: find it by its text.
            const auto &values = drawn.figure->values;
            std::size_t vertex = k;
            if (drawn.form == 0) {
                for (std::size_t v = 0; v < values.size(); ++v) {
                    if (QString::number(values[v]) == number.text)
                        vertex = v;
                }
            }
            SCOPED_TRACE(describe(drawn, "vertex", vertex) + " \"" + number.text.toStdString() + "\"");
            const QRectF ink = inkOf(number).boundingRect();
            const QPointF centre = drawn.geometry.vertices[vertex];
            EXPECT_LE(QLineF(ink.center(), centre).length(), kCentred);
            const qreal inside = kFontHeight - kPenWidth / 2.0;
            for (const QPointF corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()})
                EXPECT_LT(QLineF(corner, centre).length(), inside) << "reaches the circle's rim";
        }
    }
}

TEST_F(FigureSheet, NoTwoTextsOverlapAndAllStayOnTheSheet)
{
    std::vector<QRectF> inks;
    for (const DrawnFigure &drawn : figures) {
        for (const auto *texts : {&drawn.edgeValues, &drawn.vertexNumbers}) {
            for (const TextCommand &text : *texts)
                inks.push_back(inkOf(text).boundingRect());
        }
    }
    const QRectF sheet(0, 0, kSheetWidth, kSheetHeight);
    for (std::size_t i = 0; i < inks.size(); ++i) {
        EXPECT_TRUE(sheet.contains(inks[i])) << "text " << i;
        for (std::size_t j = i + 1; j < inks.size(); ++j)
            EXPECT_FALSE(inks[i].intersects(inks[j])) << "texts " << i << " and " << j;
    }
}

TEST_F(FigureSheet, WritesThePicture)
{
    QString path = qEnvironmentVariable("ZANOMI_FIGURES_PNG");
    if (path.isEmpty())
        path = QStringLiteral(ZANOMI_FIGURES_PNG_DEFAULT);

    QImage picture(kPicture, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        const qreal pixelsPerUnit = qreal(kPicture.width()) / kSheetWidth;
        painter.scale(pixelsPerUnit, pixelsPerUnit);
        page().replay(painter);
    }
    ASSERT_TRUE(picture.save(path, "PNG")) << "cannot write " << path.toStdString();
    std::cout << "figures written to " << path.toStdString() << std::endl;

    // Every figure left ink in its own quarter of the row.
    for (const DrawnFigure &drawn : figures) {
        const QPoint centre = drawn.geometry.vertices[0] + QPoint(0, 300);
        const QRect around(QPoint(centre.x() - 300, centre.y() - 300) * kPicture.width() / kSheetWidth,
                           QSize(600, 600) * kPicture.width() / kSheetWidth);
        EXPECT_FALSE(testing::inkBounds(picture.copy(around)).isNull()) << describe(drawn, "figure", 0);
    }
}

} // namespace
} // namespace zanomi
