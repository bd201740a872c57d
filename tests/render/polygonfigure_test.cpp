// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One puzzle figure: its geometry against the worked values, and what drawing it records on
// a real page in each form, operation and hint setting.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "render/pagedocument.h"
#include "pageinspection.h"
#include "render/pagesurface.h"
#include "render/polygonfigure.h"

namespace zanomi {
namespace {

using testing::commandKinds;
using testing::commandsOf;

// Checks figureGeometry against a hand-worked table first, because the drawing tests then take its
// points as their expected positions. Those tests draw through a PageSurface onto the canvas of a
// PageDocument, which records commands, and compare the recorded lines, circles and texts with the
// request. Document and surface live in one fixture, and a loop that draws several figures calls
// BeginDoc before each so that page() holds one figure alone. Edge values and vertex numbers are
// both text commands, told apart by their height or by their place in the order.
constexpr QPoint kCentre(600, 800);
constexpr int kRadius = 300;
constexpr int kFontHeight = 80;
// The numbers commandKinds reports for line, circle and text commands; the order test compares a
// whole page with a list of them.
constexpr std::size_t kLine = 0;
constexpr std::size_t kEllipse = 1;
constexpr std::size_t kText = 2;

// ---- Geometry --------------------------------------------------------------------------

struct WorkedValues
{
    // Cast to PolygonKind: 0 has three corners, 3 has six. The same number indexes kLabelAnchors.
    int kind;
    std::vector<QPoint> vertices; // offsets from the centre at radius 300
    // Label j is the middle of the edge from vertex j-1 to vertex j, so label 0 sits on the
    // closing edge. In the triangle that is halfway from (259.8, 150) to (0, -300), which is
    // (129.9, -75), cut to (129, -75).
    std::vector<QPoint> labels;
};

// Vertices start at the top and run counterclockwise on the page, where y grows downward.
// Fractions are cut, not rounded: 300 x sin 60° = 259.8 stands here as 259.
const std::array<WorkedValues, 4> kWorkedValues{{
    {0, {{0, -300}, {-259, 150}, {259, 150}}, {{129, -75}, {-129, -75}, {0, 150}}},
    {1,
     {{0, -300}, {-300, 0}, {0, 300}, {300, 0}},
     {{150, -150}, {-150, -150}, {-150, 150}, {150, 150}}},
    {2,
     {{0, -300}, {-285, -92}, {-176, 242}, {176, 242}, {285, -92}},
     {{142, -196}, {-142, -196}, {-230, 75}, {0, 242}, {230, 75}}},
    {3,
     {{0, -300}, {-259, -150}, {-259, 150}, {0, 300}, {259, 150}, {259, -150}},
     {{129, -225}, {-129, -225}, {-259, 0}, {-129, 225}, {129, 225}, {259, 0}}},
}};

// Offsets whose exact value is whole may come out one unit nearer zero, depending on how
// the floating point rounds before the cut.
bool matchesWorkedValue(int actual, int exact)
{
    // In the table only the exactly whole offsets divide by 75. The rest, such as 259 from 259.8,
    // have a fraction that no floating-point error can carry across a whole number, so they get no
    // tolerance.
    const bool isWhole = exact % 75 == 0; // 0, 75, 150, 225 and 300 at this radius
    // An exact 150 may be computed as 149.999... and cut to 149, and -150 likewise to -149.
    const int nearerZero = exact > 0 ? exact - 1 : exact + 1;
    // Zero is left out of the tolerance because a tiny error on either side of it is still cut to
    // 0.
    return actual == exact || (isWhole && exact != 0 && actual == nearerZero);
}

// A failed ASSERT returns from this helper only, so the caller goes on to its next check.
void expectOffsets(const std::vector<QPoint> &points, const std::vector<QPoint> &expected,
                   QPoint centre, const char *what)
{
    // Must come before the loop, which indexes expected by the size of points.
    ASSERT_EQ(points.size(), expected.size()) << what;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPoint offset = points[i] - centre;
        EXPECT_TRUE(matchesWorkedValue(offset.x(), expected[i].x()) &&
                    matchesWorkedValue(offset.y(), expected[i].y()))
            << what << " " << i << ": (" << offset.x() << ", " << offset.y() << ") expected ("
            << expected[i].x() << ", " << expected[i].y() << ")";
    }
}

TEST(FigureGeometry, MatchesTheWorkedValuesAtRadius300)
{
    for (const WorkedValues &row : kWorkedValues) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        // Several centres show that the offset is cut before the centre is added. Cutting the sum
        // would turn 600 - 259.8 = 340.2 into 340, an offset of -260 where the table has -259.
        for (const QPoint centre : {kCentre, QPoint(1500, 2500), QPoint(0, 0)}) {
            const FigureGeometry geometry = figureGeometry(PolygonKind(row.kind), centre, kRadius);
            expectOffsets(geometry.vertices, row.vertices, centre, "vertex");
            expectOffsets(geometry.labels, row.labels, centre, "label");
        }
    }
}

TEST(FigureGeometry, CutsTowardZeroNotDown)
{
    // At radius 301 the triangle's lower vertices sit 260.67 to either side: -260, not -261.
    const FigureGeometry geometry = figureGeometry(PolygonKind::Triangle, QPoint(0, 0), 301);
    ASSERT_EQ(geometry.vertices.size(), 3u);
    // With the centre at the origin the coordinate is the offset itself. Rounding down would give
    // -261 here, and rounding to nearest would give 261 on the right, so the two checks together
    // leave only the cut toward zero.
    EXPECT_EQ(geometry.vertices[1].x(), -260);
    EXPECT_EQ(geometry.vertices[2].x(), 260);
}

TEST(FigureGeometry, UnknownKindHasNoPoints)
{
    // One below the first kind, one past the hexagon, and one far outside.
    for (const int kind : {-1, 4, 100}) {
        const FigureGeometry geometry = figureGeometry(PolygonKind(kind), kCentre, kRadius);
        EXPECT_TRUE(geometry.vertices.empty()) << kind;
        EXPECT_TRUE(geometry.labels.empty()) << kind;
    }
}

// ---- Drawing ---------------------------------------------------------------------------

// The anchors of the edge values, label by label, per kind.
const std::array<std::vector<TextAnchor>, 4> kLabelAnchors{{
    {TextAnchor::BottomLeft, TextAnchor::BottomRight, TextAnchor::TopCenter},
    {TextAnchor::BottomLeft, TextAnchor::BottomRight, TextAnchor::TopRight, TextAnchor::TopLeft},
    {TextAnchor::BottomLeft, TextAnchor::BottomRight, TextAnchor::TopRight, TextAnchor::TopCenter,
     TextAnchor::TopLeft},
    {TextAnchor::BottomLeft, TextAnchor::BottomRight, TextAnchor::MiddleRight, TextAnchor::TopRight,
     TextAnchor::TopLeft, TextAnchor::MiddleLeft},
}};

// Fills the first vertices in order, each with its number and the decimal text of it; later ones
// stay as Puzzle sets them. The size is not checked, and the longest list used here has six
// values.
Puzzle makePuzzle(const std::vector<std::int32_t> &values)
{
    Puzzle puzzle;
    for (std::size_t k = 0; k < values.size(); ++k)
        puzzle.vertices[k] = Vertex{values[k], QString::number(values[k])};
    return puzzle;
}

// Vertex values whose edge sums and products are all different, so a value on the wrong
// edge shows.
const std::vector<std::int32_t> kValues{3, -7, 12, 5, -1, 20};

// Holds one document and one surface for a test and builds requests from small integers, so that
// loops can run through kinds, forms and operations, including values that name no choice.
class PolygonFigureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opens a page before anything is drawn, since page() takes the last one and needs at
        // least one to exist.
        document.BeginDoc();
        // The same face as in expectedTopLeft. With another one the measured widths, and so the
        // expected positions, would not match.
        surface.setFontFace(QStringLiteral("ＭＳ ゴシック"));
    }

    // The page of the latest BeginDoc; ask for it again after each new one.
    const RecordedPage &page() const { return document.pages().back(); }

    void draw(const FigureRequest &request, const std::vector<std::int32_t> &values)
    {
        // The vertex count follows from the kind here. A test that needs the two to disagree calls
        // drawPolygonFigure itself.
        drawPolygonFigure(surface, request, makePuzzle(values), vertexCountOf(request.polygonKind));
    }

    // Item indexes as they are, those outside the choices included: the figure must cope. The
    // hint is the vertex the question shows (kNoHint: none).
    static FigureRequest request(int kind, int form, int operation = 0, int hint = kNoHint)
    {
        FigureRequest r;
        r.polygonKind = PolygonKind(kind);
        r.centre = kCentre;
        r.radius = kRadius;
        // At 80 the edge values come out 3 x 80 / 4 = 60 high, which lets tests tell them from
        // vertex numbers by height alone.
        r.vertexFontHeight = kFontHeight;
        r.penWidth = 2;
        // Form 0 is the question, which shows at most the hint, and form 1 the answer with all
        // vertex numbers. Operation 0 adds and 1 multiplies.
        r.form = FigureForm(form);
        r.operation = Operation(operation);
        r.shownHint = hint;
        return r;
    }

    // Where an anchored text of the page face lands, measured on a surface of our own.
    static QPoint expectedTopLeft(QPoint point, TextAnchor anchor, const QString &text, int height)
    {
        // A separate canvas keeps this measurement from changing the font of the canvas under
        // test, whose final state is checked too.
        PageCanvas canvas;
        canvas.font = CanvasFont{QStringLiteral("ＭＳ ゴシック"), height};
        // placeText may serve as the expected value here because its own tests hold it to worked
        // numbers.
        return placeText(point, anchor, PageSurface(canvas).extentOf(text));
    }

    PageDocument document;
    // Declared after the document because members are initialised in declaration order and this
    // one takes the document's canvas.
    PageSurface surface{document.canvas()};
};

TEST_F(PolygonFigureTest, DrawsOutlineThenCirclesThenEdgeValues)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        document.BeginDoc();
        draw(request(kind, 0), kValues);
        const std::size_t n = std::size_t(vertexCountOf(PolygonKind(kind)));
        const FigureGeometry geometry = figureGeometry(PolygonKind(kind), kCentre, kRadius);

        // For a triangle this is 0 0 0 1 1 1 2 2 2. The order matters on paper: the filled circles
        // cover the line ends at the corners, and texts drawn earlier could be hidden under them.
        std::vector<std::size_t> expectedKinds(n, kLine);
        expectedKinds.insert(expectedKinds.end(), n, kEllipse);
        expectedKinds.insert(expectedKinds.end(), n, kText);
        EXPECT_EQ(commandKinds(page()), expectedKinds);

        // A closed polygon: vertex 0 to 1, ... , n-1 back to 0.
        const auto lines = commandsOf<LineCommand>(page());
        ASSERT_EQ(lines.size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_EQ(lines[k].from, geometry.vertices[k]) << "line " << k;
            EXPECT_EQ(lines[k].to, geometry.vertices[(k + 1) % n]) << "line " << k;
            EXPECT_EQ(lines[k].pen.width, 2);
        }

        // White circles of diameter 2F on every vertex, in vertex order.
        const auto circles = commandsOf<EllipseCommand>(page());
        ASSERT_EQ(circles.size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            // The top vertex lies at (600, 500), so its circle's box starts at (520, 420) and is
            // 160 wide and high.
            EXPECT_EQ(circles[k].bounds, QRect(geometry.vertices[k] - QPoint(80, 80), QSize(160, 160)))
                << "circle " << k;
            // A clear brush would let the outline show through the circle.
            EXPECT_FALSE(circles[k].brush.isClear);
            EXPECT_EQ(circles[k].brush.color, QColor(Qt::white));
            EXPECT_EQ(circles[k].pen.width, 2);
        }
    }
}

TEST_F(PolygonFigureTest, EdgeValuesStandAtTheirLabelPointsWithTheirAnchors)
{
    for (const int operation : {0, 1}) {
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " operation " + std::to_string(operation));
            document.BeginDoc();
            draw(request(kind, 0, operation), kValues);
            const int n = vertexCountOf(PolygonKind(kind));
            const FigureGeometry geometry = figureGeometry(PolygonKind(kind), kCentre, kRadius);
            const auto texts = commandsOf<TextCommand>(page());
            ASSERT_EQ(texts.size(), std::size_t(n));
            // Adding n before the remainder keeps the index from going negative at j = 0. In the
            // triangle label 0 then joins vertices 2 and 0, with values 12 and 3: sum 15, product
            // 36.
            for (int j = 0; j < n; ++j) {
                // Label j belongs to the edge from vertex j-1 to vertex j.
                const std::int64_t a = kValues[std::size_t((j + n - 1) % n)];
                const std::int64_t b = kValues[std::size_t(j)];
                // Computed in 64 bits, as the figure has to do for large values.
                const QString value = QString::number(operation == 0 ? a + b : a * b);
                EXPECT_EQ(texts[j].text, value) << "label " << j;
                EXPECT_EQ(texts[j].font.height, 60) << "label " << j;
                // The values of the hexagon's upright edges keep a gap to their line.
                QPoint at = geometry.labels[j];
                // MiddleRight ends the text at the point, so the left upright edge of the hexagon
                // needs its label moved further left; the right edge, with MiddleLeft, mirrors
                // this.
                if (kLabelAnchors[kind][j] == TextAnchor::MiddleRight)
                    at.rx() -= kUprightLabelGap;
                if (kLabelAnchors[kind][j] == TextAnchor::MiddleLeft)
                    at.rx() += kUprightLabelGap;
                EXPECT_EQ(texts[j].topLeft, expectedTopLeft(at, kLabelAnchors[kind][j], value, 60))
                    << "label " << j;
            }
        }
    }
}

TEST_F(PolygonFigureTest, EdgeValuesAreTrueSumsAndProducts)
{
    // The largest magnitude two 32-bit values can give is 2^62, from the two smallest, so 64 bits
    // hold each result. The smallest value is written as a subtraction because 2147483648 by
    // itself does not fit an int.
    const struct { const char *name; int operation; std::int32_t a, b; const char *text; } rows[] = {
        {"negative sum", 0, -1, -2, "-3"},
        {"zero sum", 0, 3, -3, "0"},
        {"positive sum of mixed signs", 0, -4, 9, "5"},
        {"product of two negatives", 1, -4, -5, "20"},
        {"product of mixed signs", 1, -4, 5, "-20"},
        {"product with zero", 1, 0, -7, "0"},
        {"sum past the 32-bit top", 0, 2147483647, 1, "2147483648"},
        {"sum past the 32-bit bottom", 0, -2147483647 - 1, -1, "-2147483649"},
        {"product of two largest", 1, 2147483647, 2147483647, "4611686014132420609"},
        {"product of two smallest", 1, -2147483647 - 1, -2147483647 - 1, "4611686018427387904"},
        {"product of largest and smallest", 1, 2147483647, -2147483647 - 1, "-4611686016279904256"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        document.BeginDoc();
        // Triangle: label 1 is the edge of vertices 0 and 1.
        draw(request(0, 0, row.operation), {row.a, row.b, 0});
        const auto texts = commandsOf<TextCommand>(page());
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1].text, QString::fromLatin1(row.text));
    }
}

TEST_F(PolygonFigureTest, QuestionWithoutHintLeavesEveryCircleEmpty)
{
    for (int kind = 0; kind < 4; ++kind) {
        // Besides no hint, a hint one past the last vertex and a negative one must also leave the
        // circles empty.
        for (const int hint : {kNoHint, vertexCountOf(PolygonKind(kind)), -2}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " hint " + std::to_string(hint));
            document.BeginDoc();
            draw(request(kind, 0, 0, hint), kValues);
            // A vertex number would be 80 high, so a text of any other height than 60 gives it
            // away.
            for (const TextCommand &text : commandsOf<TextCommand>(page()))
                EXPECT_EQ(text.font.height, 60) << "only edge values: " << text.text.toStdString();
        }
    }
}

// The hint is chosen as the worksheet is made (WorksheetFigures); the figure shows the one
// it is given, every vertex alike.
TEST_F(PolygonFigureTest, QuestionShowsTheHintItIsGiven)
{
    for (int kind = 0; kind < 4; ++kind) {
        const int n = vertexCountOf(PolygonKind(kind));
        const FigureGeometry geometry = figureGeometry(PolygonKind(kind), kCentre, kRadius);
        for (int vertex = 0; vertex < n; ++vertex) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " vertex " + std::to_string(vertex));
            document.BeginDoc();
            draw(request(kind, 0, 0, vertex), kValues);

            std::vector<TextCommand> vertexTexts;
            for (const TextCommand &text : commandsOf<TextCommand>(page())) {
                // Height alone picks out the hint because these values are at most two characters
                // long and fit their circles unreduced; a number too wide for its circle would be
                // drawn lower.
                if (text.font.height == kFontHeight)
                    vertexTexts.push_back(text);
            }
            // Exactly one, so neither a missing hint nor a second vertex number passes, and the
            // indexing below is valid.
            ASSERT_EQ(vertexTexts.size(), 1u);
            const QString value = QString::number(kValues[std::size_t(vertex)]);
            EXPECT_EQ(vertexTexts[0].text, value);
            EXPECT_EQ(vertexTexts[0].topLeft,
                      expectedTopLeft(geometry.vertices[std::size_t(vertex)], TextAnchor::Center, value, kFontHeight));
        }
    }
}

TEST_F(PolygonFigureTest, AnswerShowsEveryVertexCentredInItsCircle)
{
    // A hint changes nothing in the answer: no number is left out or drawn twice on its account.
    for (const int hint : {kNoHint, 1}) {
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " hint " + std::to_string(hint));
            document.BeginDoc();
            draw(request(kind, 1, 0, hint), kValues);
            const int n = vertexCountOf(PolygonKind(kind));
            const FigureGeometry geometry = figureGeometry(PolygonKind(kind), kCentre, kRadius);
            const auto texts = commandsOf<TextCommand>(page());
            ASSERT_EQ(texts.size(), std::size_t(2 * n)) << "edge values, then vertex numbers";
            for (int k = 0; k < n; ++k) {
                // The first n texts are the edge values, so vertex k has index n + k.
                const TextCommand &text = texts[std::size_t(n + k)];
                const QString value = QString::number(kValues[std::size_t(k)]);
                EXPECT_EQ(text.text, value) << "vertex " << k;
                EXPECT_EQ(text.font.height, kFontHeight);
                EXPECT_EQ(text.topLeft,
                          expectedTopLeft(geometry.vertices[std::size_t(k)], TextAnchor::Center,
                                          value, kFontHeight))
                    << "vertex " << k;
            }
        }
    }
}

TEST_F(PolygonFigureTest, VertexNumberOfCellHeight80StandsFortyAboveTheVertex)
{
    // Form 1 with the default sum gives four edge values and then four vertex numbers, the eight
    // texts asserted below.
    draw(request(1, 1), {1, 2, 3, 4});
    const auto texts = commandsOf<TextCommand>(page());
    const FigureGeometry geometry = figureGeometry(PolygonKind::Square, kCentre, kRadius);
    ASSERT_EQ(texts.size(), 8u);
    // Checks the height against a plain number, without going through placeText: half of 80 above
    // a vertex at y = 500 puts the cell's top at 460.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(texts[std::size_t(4 + k)].topLeft.y(), geometry.vertices[std::size_t(k)].y() - 40);
}

TEST_F(PolygonFigureTest, UnknownKindDrawsNothingButSetsThePen)
{
    for (const int kind : {4, -1}) {
        document.BeginDoc();
        // Asks for the answer, a hint and, below, the mark as well, so that each optional part
        // would show up if the unknown kind failed to stop it.
        FigureRequest r = request(kind, 1, 0, 1);
        r.penWidth = 5;
        r.otherAnswer = true;
        // Called directly to pass a count of six, which must not bring any drawing about when the
        // kind is unknown.
        drawPolygonFigure(surface, r, makePuzzle(kValues), 6);
        EXPECT_TRUE(page().commands().empty()) << kind;
        // The pen is canvas state and not a command, so it can change while the page stays empty.
        EXPECT_EQ(document.canvas().pen.width, 5);
    }
}

TEST_F(PolygonFigureTest, OtherSettingsLeaveOutTheirPart)
{
    // The form decides the vertex numbers and the operation decides the edge values, each on its
    // own. The last two columns give the counts for a square, so 4 means a full set.
    const struct { const char *name; int form; int operation; int hint; int edgeValues; int vertexNumbers; } rows[] = {
        {"form 2: no vertex numbers, even with the hint", 2, 0, 1, 4, 0},
        {"form -1: no vertex numbers", -1, 1, kNoHint, 4, 0},
        {"operation 2 in the answer: vertex numbers only", 1, 2, kNoHint, 0, 4},
        {"operation 2 in the question with hint: the hint only", 0, 2, 1, 0, 1},
        {"operation -1 in the question: no text at all", 0, -1, kNoHint, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        document.BeginDoc();
        draw(request(1, row.form, row.operation, row.hint), {1, 2, 3, 4});
        // The outline and circles depend on neither setting.
        EXPECT_EQ(commandsOf<LineCommand>(page()).size(), 4u);
        EXPECT_EQ(commandsOf<EllipseCommand>(page()).size(), 4u);
        int edgeValues = 0;
        int vertexNumbers = 0;
        for (const TextCommand &text : commandsOf<TextCommand>(page()))
            ++(text.font.height == 60 ? edgeValues : vertexNumbers);
        EXPECT_EQ(edgeValues, row.edgeValues);
        EXPECT_EQ(vertexNumbers, row.vertexNumbers);
    }
}

// The mark goes under an answer figure whose puzzle the worksheet found to have another
// answer, and nowhere else.
TEST_F(PolygonFigureTest, MarksTheAnswerOfAPuzzleWithAnotherAnswerOnly)
{
    // Of the four combinations only the answer with otherAnswer set carries the mark; a question
    // must not give away that another answer exists.
    for (const int form : {0, 1}) {
        for (const bool otherAnswer : {false, true}) {
            SCOPED_TRACE("form " + std::to_string(form) + (otherAnswer ? " with" : " without") + " another answer");
            document.BeginDoc();
            FigureRequest r = request(1, form, 0, 2);
            r.otherAnswer = otherAnswer;
            draw(r, {1, 2, 3, 4});
            int marks = 0;
            // Found by its wording, since the mark is a text command like the numbers around it.
            for (const TextCommand &text : commandsOf<TextCommand>(page()))
                marks += text.text == otherAnswerMarkText() ? 1 : 0;
            EXPECT_EQ(marks, form == 1 && otherAnswer ? 1 : 0);
        }
    }
}

TEST_F(PolygonFigureTest, LeavesPenBrushAndFontAsTheNextFigureExpects)
{
    // Texts need a clear brush, as a filled one puts a background box behind them; a figure
    // without any text therefore ends with the circles' filled brush. Form 0 ends at the vertex
    // height even without a hint, while form 2 stops at the edge values' 60.
    const struct { const char *name; int form; int operation; bool brushClear; int fontHeight; } rows[] = {
        {"question", 0, 0, true, kFontHeight},
        {"answer", 1, 1, true, kFontHeight},
        {"question without any text", 0, 2, false, kFontHeight},
        {"unknown form keeps the edge-value height", 2, 0, true, 60},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        document.BeginDoc();
        surface.setFontFace(QStringLiteral("ＭＳ ゴシック"));
        // Pen, brush and height start at values that no row expects, so a setting the figure
        // failed to make would be seen.
        surface.setPenWidth(9);
        surface.setBrushColor(Qt::red);
        surface.setFontHeight(30);
        FigureRequest r = request(2, row.form, row.operation);
        r.penWidth = 3;
        draw(r, {1, 2, 3, 4, 5});
        const PageCanvas &canvas = document.canvas();
        EXPECT_EQ(canvas.pen.width, 3);
        // The colour stays white even where the brush has been made clear.
        EXPECT_EQ(canvas.brush.color, QColor(Qt::white));
        EXPECT_EQ(canvas.brush.isClear, row.brushClear);
        EXPECT_EQ(canvas.font.height, row.fontHeight);
        EXPECT_EQ(canvas.font.face, QStringLiteral("ＭＳ ゴシック")) << "the face is the caller's";
    }
}

TEST_F(PolygonFigureTest, VertexFontHeightSetsCirclesAndEdgeValueHeight)
{
    // (3 x 81) / 4 = 60.75 is cut to 60; the circles take the whole diameter 162.
    FigureRequest r = request(0, 1);
    // An odd product shows the cut: 3 x 81 = 243, and 243 / 4 gives 60.
    r.vertexFontHeight = 81;
    draw(r, {1, 2, 3});
    const auto circles = commandsOf<EllipseCommand>(page());
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[0].bounds.size(), QSize(162, 162));
    const auto texts = commandsOf<TextCommand>(page());
    ASSERT_EQ(texts.size(), 6u);
    // Index 0 is the first edge value and index 3 the first vertex number, as a triangle has three
    // edge values.
    EXPECT_EQ(texts[0].font.height, 60);
    EXPECT_EQ(texts[3].font.height, 81);
}

// A number that fits its circle at exactly the height a pupil still reads (a 4 mm cell) at
// its full width, and at no greater height, is drawn just so: neither narrower at a larger
// height nor smaller. Each of these vertex numbers needs all of its circle at 4 mm.
TEST_F(PolygonFigureTest, ANumberThatFitsOnlyAtTheReadableHeightKeepsItsFullWidth)
{
    // A page unit is a tenth of a millimetre, so 4 mm is a height of 40, at which a digit or minus
    // sign of this face is 20 wide. Five characters then take 100, the diameter for font height
    // 50; six take 120 for 60, and seven take 140 for 70.
    const struct
    {
        int vertexFontHeight;
        std::int32_t value;
    } cases[] = {{50, 12345}, {60, -12345}, {70, -123456}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        document.BeginDoc();
        FigureRequest r = request(0, 1);
        r.vertexFontHeight = c.vertexFontHeight;
        // The long number goes to vertex 0, and its circle is the one being filled.
        draw(r, {c.value, 1, 2});
        const auto texts = commandsOf<TextCommand>(page());
        ASSERT_EQ(texts.size(), 6u);
        const TextCommand &number = texts[3];
        EXPECT_EQ(number.text, QString::number(c.value));
        // Together with the stretch of 100 this fixes the choice: a larger height would need a
        // narrower stretch, and a smaller one would waste room.
        EXPECT_EQ(number.font.height, 40);
        EXPECT_EQ(number.font.stretch, 100);
    }
}

} // namespace
} // namespace zanomi
