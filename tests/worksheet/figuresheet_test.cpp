// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One sheet with every polygon kind, in question form with the hint and in answer form, with
// negative and several-digit numbers, a second sheet of the worst numbers a worksheet can
// hold (ten-digit vertex numbers, products of the largest 32-bit numbers, the mark of a
// puzzle with another answer) in the worksheet's own slots, on a printer with 6.35 mm
// margins, and a third of six hexagons whose every edge value is such a product, side by
// side, on a printer without margins. The test checks from the recorded ink that every edge
// value stands outside its figure beside its edge, clear of lines and circles, that every
// vertex number sits in its circle, that no two texts meet, that the texts of two figures
// stand 3 mm apart and 3 mm inside the paper's edge, and that every number is printed at a
// height a pupil reads; then it writes the sheets side by side as a picture for a person to
// look at: $ZANOMI_FIGURES_PNG, or figures.png in this test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QLineF>
#include <QPainterPathStroker>
#include <QPolygon>

#include "generator/answercounter.h"
#include "render/pagedocument.h"
#include "pageinspection.h"
#include "render/pagesurface.h"
#include "render/polygonfigure.h"
#include "generator/randomsource.h"
#include "worksheet/worksheetfigures.h"
#include "worksheet/worksheetdocument.h"

namespace zanomi {
namespace {

using testing::inkOf;

constexpr auto kWorksheetSlots = kFigureSlots;

constexpr int kSheetHeight = 2970;
constexpr QSize kSheetPicture(1240, 1754); // A4 at 150 dots per inch
constexpr int kSheets = 3;
constexpr QSize kPicture(kSheets * kSheetPicture.width(), kSheetPicture.height());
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

// One number as the figure printed it: one line, or the longest broken over several.
struct DrawnNumber
{
    QString text;
    std::vector<TextCommand> lines;

    QPainterPath ink() const
    {
        QPainterPath all;
        for (const TextCommand &line : lines)
            all.addPath(inkOf(line));
        return all;
    }
};

// Six hexagons of the largest products side by side, as a run of 1 to 2147483647 can give
// them, on a printer without margins: the values of neighbouring figures face each other
// across the gap between the columns and the rows.
const std::vector<SheetFigure> kMarginlessFigures{
    {3, 1, {kLow, kHigh, kLow + 1, kHigh - 1, kLow + 2, kHigh - 2}, true},
    {3, 1, {kHigh, kLow, kHigh - 1, kLow + 1, kHigh - 2, kLow + 2}},
    {3, 1, {kLow + 3, kHigh - 3, kLow + 4, kHigh - 4, kLow + 5, kHigh - 5}},
    {3, 1, {kHigh - 3, kLow + 3, kHigh - 4, kLow + 4, kHigh - 5, kLow + 5}, true},
    {3, 1, {kLow + 6, kHigh - 6, kLow + 7, kHigh - 7, kLow + 8, kHigh - 8}},
    {3, 1, {kHigh - 6, kLow + 6, kHigh - 7, kLow + 7, kHigh - 8, kLow + 8}, true},
};

// Texts of two figures stand this far apart at least, and this far inside the paper's edge.
constexpr double kApart = 30;
// The least height (character cell) and width (percent of natural) of a printed number.
constexpr int kReadableHeight = 40;
constexpr int kNarrowest = 60;

// The commands one figure added to the page, split by kind.
struct DrawnFigure
{
    const SheetFigure *figure = nullptr;
    int sheet = 0;
    int form = 0;
    FigureGeometry geometry;
    std::vector<LineCommand> lines;
    std::vector<EllipseCommand> circles;
    std::vector<DrawnNumber> edgeValues;
    std::vector<DrawnNumber> vertexNumbers;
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
                const Puzzle puzzle = makePuzzle(kFigures[row]);
                // The question shows a hint drawn as a worksheet draws it, the answer its mark.
                if (form == 0)
                    request.shownHint = chooseHint(0x3f, vertexCountOf(request.polygonKind), random);
                else
                    request.otherAnswer = hasOtherAnswer(puzzle, kNoHint);
                const std::size_t first = page().commands().size();
                drawPolygonFigure(surface, request, puzzle, vertexCountOf(request.polygonKind));
                figures.push_back(split(kFigures[row], form, request, first));
            }
        }

        document.setPrintableArea(kQuarterInchArea);
        document.NewPage();
        drawInWorksheetSlots(surface, kWorstFigures);
        document.setPrintableArea(QRect(0, 0, kSheetWidth, kSheetHeight));
        document.NewPage();
        drawInWorksheetSlots(surface, kMarginlessFigures);
        document.EndDoc();
    }

    // Figures in answer form in the worksheet's slots 0 to 5, on the sheet being drawn.
    void drawInWorksheetSlots(PageSurface &surface, const std::vector<SheetFigure> &sheet)
    {
        for (std::size_t slot = 0; slot < sheet.size(); ++slot) {
            FigureRequest request;
            request.polygonKind = PolygonKind(sheet[slot].kind);
            request.centre = kWorksheetSlots[slot];
            request.radius = 300;
            request.vertexFontHeight = kFontHeight;
            request.penWidth = kPenWidth;
            request.form = FigureForm::Answer;
            request.operation = Operation(sheet[slot].operation);
            const Puzzle puzzle = makePuzzle(sheet[slot]);
            request.otherAnswer = hasOtherAnswer(puzzle, kNoHint);
            const std::size_t first = page().commands().size();
            drawPolygonFigure(surface, request, puzzle, vertexCountOf(request.polygonKind));
            figures.push_back(split(sheet[slot], 1, request, first));
        }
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
        // The numbers in the order they are drawn: the edge values, then the vertex numbers.
        QStringList expected;
        for (std::size_t j = 0; j < n; ++j)
            expected << QString::number(edgeValue(request.operation, figure.values[(j + n - 1) % n], figure.values[j]));
        const auto &commands = page().commands();
        DrawnNumber number;
        for (std::size_t i = first; i < commands.size(); ++i) {
            if (const auto *line = std::get_if<LineCommand>(&commands[i])) {
                drawn.lines.push_back(*line);
            } else if (const auto *circle = std::get_if<EllipseCommand>(&commands[i])) {
                drawn.circles.push_back(*circle);
            } else if (const auto *text = std::get_if<TextCommand>(&commands[i])) {
                if (text->text == otherAnswerMarkText()) {
                    drawn.marks.push_back(*text);
                    continue;
                }
                // A number's lines come one after another; it is whole when they read as a
                // number of the puzzle.
                number.text += text->text;
                number.lines.push_back(*text);
                const bool edge = drawn.edgeValues.size() < n;
                const bool whole = edge ? number.text == expected[qsizetype(drawn.edgeValues.size())]
                                        : std::any_of(figure.values.begin(), figure.values.end(), [&](std::int32_t v) {
                                              return QString::number(v) == number.text;
                                          });
                if (whole)
                    (edge ? drawn.edgeValues : drawn.vertexNumbers).push_back(std::exchange(number, DrawnNumber{}));
            }
        }
        EXPECT_TRUE(number.lines.empty()) << "lines that make no number: " << number.text.toStdString();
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
    std::array<std::vector<QPainterPath>, kSheets> obstacles;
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
            const QPainterPath ink = drawn.edgeValues[j].ink();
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
            const DrawnNumber &number = drawn.vertexNumbers[k];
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
            const QRectF ink = number.ink().boundingRect();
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
    for (int sheet = 0; sheet < kSheets; ++sheet) {
        std::vector<std::pair<QRectF, QString>> inks;
        for (const DrawnFigure &drawn : figures) {
            if (drawn.sheet != sheet)
                continue;
            for (const auto *numbers : {&drawn.edgeValues, &drawn.vertexNumbers}) {
                for (const DrawnNumber &number : *numbers) {
                    for (const TextCommand &line : number.lines)
                        inks.push_back({inkOf(line).boundingRect(), number.text});
                }
            }
            for (const TextCommand &mark : drawn.marks)
                inks.push_back({inkOf(mark).boundingRect(), mark.text});
        }
        const QRectF area = sheet == 1 ? QRectF(kQuarterInchArea) : QRectF(0, 0, kSheetWidth, kSheetHeight);
        for (std::size_t i = 0; i < inks.size(); ++i) {
            EXPECT_TRUE(area.contains(inks[i].first)) << "sheet " << sheet + 1 << ": " << inks[i].second.toStdString();
            for (std::size_t j = i + 1; j < inks.size(); ++j)
                EXPECT_FALSE(inks[i].first.intersects(inks[j].first))
                    << "sheet " << sheet + 1 << ": " << inks[i].second.toStdString() << " and "
                    << inks[j].second.toStdString();
        }
    }
}

// Two figures' numbers never read as one, and no printer's edge cuts or crowds them.
TEST_F(FigureSheet, FiguresStandApartAndClearOfThePapersEdge)
{
    struct Ink
    {
        const DrawnFigure *figure;
        QRectF box;
        QString text;
    };
    for (int sheet = 0; sheet < kSheets; ++sheet) {
        std::vector<Ink> inks;
        for (const DrawnFigure &drawn : figures) {
            if (drawn.sheet != sheet)
                continue;
            for (const auto *numbers : {&drawn.edgeValues, &drawn.vertexNumbers}) {
                for (const DrawnNumber &number : *numbers)
                    inks.push_back({&drawn, number.ink().boundingRect(), number.text});
            }
            for (const TextCommand &mark : drawn.marks)
                inks.push_back({&drawn, inkOf(mark).boundingRect(), mark.text});
        }
        const QRectF inside = QRectF(0, 0, kSheetWidth, kSheetHeight).adjusted(kApart, kApart, -kApart, -kApart);
        for (std::size_t i = 0; i < inks.size(); ++i) {
            EXPECT_TRUE(inside.contains(inks[i].box)) << "sheet " << sheet + 1 << ": " << inks[i].text.toStdString()
                                                      << " within 3 mm of the paper's edge";
            for (std::size_t j = i + 1; j < inks.size(); ++j) {
                if (inks[i].figure == inks[j].figure)
                    continue;
                const QRectF a = inks[i].box;
                const QRectF b = inks[j].box;
                const double dx = std::max({a.left() - b.right(), b.left() - a.right(), 0.0});
                const double dy = std::max({a.top() - b.bottom(), b.top() - a.bottom(), 0.0});
                EXPECT_GE(std::hypot(dx, dy), kApart) << "sheet " << sheet + 1 << ": " << inks[i].text.toStdString()
                                                      << " and " << inks[j].text.toStdString();
            }
        }
    }
}

int cellHeightOf(const CanvasFont &font)
{
    PageCanvas canvas;
    canvas.font = font;
    return canvas.measure(QStringLiteral("Hg")).cellHeight;
}

// Even the longest numbers print at a height a pupil reads, at worst narrower or on two lines.
TEST_F(FigureSheet, EveryNumberIsPrintedReadably)
{
    for (const DrawnFigure &drawn : figures) {
        for (const auto *numbers : {&drawn.edgeValues, &drawn.vertexNumbers}) {
            for (const DrawnNumber &number : *numbers) {
                SCOPED_TRACE(describe(drawn, "number", 0) + " \"" + number.text.toStdString() + "\"");
                EXPECT_LE(number.lines.size(), 2u);
                for (const TextCommand &line : number.lines) {
                    EXPECT_GE(line.font.height, kReadableHeight);
                    EXPECT_GE(line.font.stretch, kNarrowest);
                    EXPECT_EQ(line.font.height, number.lines.front().font.height) << "one size for one number";
                }
                // Lines of one number stand one under the other, a cell apart.
                for (std::size_t i = 1; i < number.lines.size(); ++i)
                    EXPECT_EQ(number.lines[i].topLeft.y() - number.lines[i - 1].topLeft.y(),
                              cellHeightOf(number.lines[i].font));
            }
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
        const QRect around(QPoint(centre.x() - 300, centre.y() - 300) * kSheetPicture.width() / kSheetWidth,
                           QSize(600, 600) * kSheetPicture.width() / kSheetWidth);
        EXPECT_FALSE(testing::inkBounds(picture.copy(around)).isNull()) << describe(drawn, "figure", 0);
    }
}

} // namespace
} // namespace zanomi
