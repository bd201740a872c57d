// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One sheet with every polygon kind, in question form with the hint and in answer form, with
// negative and several-digit numbers, and a second sheet of the worst numbers a worksheet can
// hold (ten-digit vertex numbers, products of the largest 32-bit numbers, the mark of a
// puzzle with another answer) in the worksheet's own slots, on a printer with 6.35 mm
// margins. The test checks from the recorded ink that every edge value stands outside its
// figure beside its edge, clear of lines and circles, that every vertex number sits in its
// circle, and that no two texts meet; then it writes both sheets side by side as a picture
// for a person to look at: $ZANOMI_FIGURES_PNG, or figures.png in this test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <QByteArray>
#include <QLineF>
#include <QPainterPathStroker>
#include <QPolygon>

#include "render/pagedocument.h"
#include "pageinspection.h"
#include "render/pagesurface.h"
#include "render/polygonfigure.h"
#include "generator/randomsource.h"
#include "render/worksheetdocument.h"

namespace zanomi {
namespace {

using testing::inkOf;

constexpr auto kWorksheetSlots = kFigureSlots;

constexpr int kSheetHeight = 2970;
constexpr QSize kSheetPicture(1240, 1754); // A4 at 150 dots per inch
constexpr QSize kPicture(2 * kSheetPicture.width(), kSheetPicture.height());
// The printable area of a printer with 6.35 mm (a quarter inch) margins.
constexpr QRect kQuarterInchArea(63, 63, kSheetWidth - 126, kSheetHeight - 126);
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
    bool otherAnswer = false;
};

const std::vector<SheetFigure> kFigures{
    {0, 0, {-7, 12, 305}},
    {1, 1, {-12, 7, -3, 25}},
    {2, 0, {-125, 48, 9, -3, 1000}},
    {3, 1, {-45, 12, 6, -7, 99, -100}},
};

constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();

// The worst cases, in the worksheet's slots 0 to 5, all in answer form.
const std::vector<SheetFigure> kWorstFigures{
    {3, 1, {kHigh, kLow, kHigh - 1, kLow + 1, 1999999999, -1000000007}},
    {2, 1, {99999, 1000, 99998, 1001, 99997}},
    {0, 0, {kLow, kLow + 1, kHigh}},
    {1, 1, {-12, 7, -3, 25}, true},
    {3, 0, {kLow, kHigh, kLow + 1, kHigh - 1, -1000000000, 1000000000}},
    {1, 1, {kLow, kHigh, kLow + 1, kHigh - 1}, true},
};

// The commands one figure added to the page, split by kind.
struct DrawnFigure
{
    const SheetFigure *figure = nullptr;
    int sheet = 0;
    int form = 0;
    FigureGeometry geometry;
    std::vector<LineCommand> lines;
    std::vector<EllipseCommand> circles;
    std::vector<TextCommand> edgeValues;
    std::vector<TextCommand> vertexNumbers;
    std::vector<TextCommand> marks;
};

Puzzle makePuzzle(const SheetFigure &figure)
{
    Puzzle puzzle;
    for (std::size_t k = 0; k < figure.values.size(); ++k)
        puzzle.vertices[k] = Vertex{figure.values[k], QString::number(figure.values[k])};
    puzzle.otherAnswer = figure.otherAnswer;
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
                request.polygonKind = PolygonKind(kFigures[row].kind);
                request.centre = QPoint(form == 0 ? 550 : 1550, rowCentres[row]);
                request.radius = 300;
                request.vertexFontHeight = kFontHeight;
                request.penWidth = kPenWidth;
                request.form = FigureForm(form);
                request.operation = Operation(kFigures[row].operation);
                request.hint = Hint::OneVertex;
                const std::size_t first = page().commands().size();
                drawPolygonFigure(surface, request, makePuzzle(kFigures[row]),
                                  vertexCountOf(request.polygonKind), random);
                figures.push_back(split(kFigures[row], form, request, first));
            }
        }

        document.setPrintableArea(kQuarterInchArea);
        document.NewPage();
        for (std::size_t slot = 0; slot < kWorstFigures.size(); ++slot) {
            FigureRequest request;
            request.polygonKind = PolygonKind(kWorstFigures[slot].kind);
            request.centre = kWorksheetSlots[slot];
            request.radius = 300;
            request.vertexFontHeight = kFontHeight;
            request.penWidth = kPenWidth;
            request.form = FigureForm::Answer;
            request.operation = Operation(kWorstFigures[slot].operation);
            const std::size_t first = page().commands().size();
            drawPolygonFigure(surface, request, makePuzzle(kWorstFigures[slot]),
                              vertexCountOf(request.polygonKind), random);
            figures.push_back(split(kWorstFigures[slot], 1, request, first));
        }
        document.EndDoc();
    }

    // The sheet being drawn, and at the end the last one.
    const RecordedPage &page() const { return document.pages().back(); }
    int sheet() const { return int(document.pages().size()) - 1; }

    DrawnFigure split(const SheetFigure &figure, int form, const FigureRequest &request, std::size_t first) const
    {
        DrawnFigure drawn;
        drawn.figure = &figure;
        drawn.sheet = sheet();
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
                (text->text == otherAnswerMarkText() ? drawn.marks
                 : drawn.edgeValues.size() < n       ? drawn.edgeValues
                                                     : drawn.vertexNumbers)
                    .push_back(*text);
        }
        return drawn;
    }

    PageDocument document;
    std::vector<DrawnFigure> figures;
};

std::string describe(const DrawnFigure &drawn, const char *what, std::size_t index)
{
    return "sheet " + std::to_string(drawn.sheet + 1) + " kind " + std::to_string(drawn.figure->kind)
        + (drawn.form == 0 ? " question " : " answer ") + what + " " + std::to_string(index);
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
    std::array<std::vector<QPainterPath>, 2> obstacles;
    for (const DrawnFigure &drawn : figures) {
        obstacles[size_t(drawn.sheet)].push_back(polygonInk(drawn));
        for (const EllipseCommand &circle : drawn.circles)
            obstacles[size_t(drawn.sheet)].push_back(circleInk(circle));
    }
    for (const DrawnFigure &drawn : figures) {
        const auto &onSheet = obstacles[size_t(drawn.sheet)];
        ASSERT_EQ(drawn.edgeValues.size(), drawn.geometry.labels.size());
        for (std::size_t j = 0; j < drawn.edgeValues.size(); ++j) {
            SCOPED_TRACE(describe(drawn, "edge value", j) + " \"" + drawn.edgeValues[j].text.toStdString() + "\"");
            const QPainterPath ink = inkOf(drawn.edgeValues[j]);
            ASSERT_FALSE(ink.isEmpty());
            for (std::size_t i = 0; i < onSheet.size(); ++i)
                EXPECT_FALSE(ink.intersects(onSheet[i])) << "touches a line or circle, or stands inside";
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
    for (const int sheet : {0, 1}) {
        std::vector<std::pair<QRectF, QString>> inks;
        for (const DrawnFigure &drawn : figures) {
            if (drawn.sheet != sheet)
                continue;
            for (const auto *texts : {&drawn.edgeValues, &drawn.vertexNumbers, &drawn.marks}) {
                for (const TextCommand &text : *texts)
                    inks.push_back({inkOf(text).boundingRect(), text.text});
            }
        }
        const QRectF area = sheet == 0 ? QRectF(0, 0, kSheetWidth, kSheetHeight) : QRectF(kQuarterInchArea);
        for (std::size_t i = 0; i < inks.size(); ++i) {
            EXPECT_TRUE(area.contains(inks[i].first)) << "sheet " << sheet + 1 << ": " << inks[i].second.toStdString();
            for (std::size_t j = i + 1; j < inks.size(); ++j)
                EXPECT_FALSE(inks[i].first.intersects(inks[j].first))
                    << "sheet " << sheet + 1 << ": " << inks[i].second.toStdString() << " and "
                    << inks[j].second.toStdString();
        }
    }
}

TEST_F(FigureSheet, TheMarkStandsUnderEveryFigureWithAnotherAnswerOnly)
{
    for (const DrawnFigure &drawn : figures) {
        SCOPED_TRACE(describe(drawn, "figure", 0));
        const bool marked = drawn.form == 1 && drawn.figure->otherAnswer;
        ASSERT_EQ(drawn.marks.size(), marked ? 1u : 0u);
        if (marked) {
            const QRectF ink = inkOf(drawn.marks.front()).boundingRect();
            const QPointF centre = drawn.geometry.vertices[0] + QPoint(0, 300);
            EXPECT_GT(ink.top(), centre.y() + 300) << "below the figure";
        }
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
        const qreal pixelsPerUnit = qreal(kSheetPicture.width()) / kSheetWidth;
        painter.scale(pixelsPerUnit, pixelsPerUnit);
        for (const RecordedPage &sheet : document.pages()) {
            sheet.replay(painter);
            painter.setPen(QPen(Qt::gray, 2));
            painter.drawLine(kSheetWidth, 0, kSheetWidth, kSheetHeight);
            painter.translate(kSheetWidth, 0);
        }
    }
    ASSERT_TRUE(picture.save(path, "PNG")) << "cannot write " << path.toStdString();
    std::cout << "figures written to " << path.toStdString() << std::endl;

    // Every figure left ink in its own quarter of the row.
    for (const DrawnFigure &drawn : figures) {
        const QPoint centre = drawn.geometry.vertices[0] + QPoint(0, 300) + QPoint(drawn.sheet * kSheetWidth, 0);
        const QRect around(QPoint(centre.x() - 300, centre.y() - 300) * kPicture.width() / kSheetWidth,
                           QSize(600, 600) * kPicture.width() / kSheetWidth);
        EXPECT_FALSE(testing::inkBounds(picture.copy(around)).isNull()) << describe(drawn, "figure", 0);
    }
}

} // namespace
} // namespace zanomi
