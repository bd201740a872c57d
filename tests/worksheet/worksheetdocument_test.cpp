// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page header and the two-page worksheet recorded into a real document.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "render/pagedocument.h"
#include "pageinspection.h"
#include "render/pagesurface.h"
#include "worksheet/worksheetdocument.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

using testing::commandsOf;

const QString kPageFace = QStringLiteral("ＭＳ ゴシック");
const QString kLine1 = QStringLiteral("　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の");
const QString kLine2 = QStringLiteral("指定された数になるように入れなさい。(数は1～12のどれか)");
// A full-width bracket round eleven ideographic spaces.
const QString kBracket = QStringLiteral("（\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000）");

struct HeaderElement
{
    QString text;
    int fontHeight;
    TextAnchor anchor;
    QPoint point;
};

// The order is part of the expectation, since expectHeader pairs element i with the page's text i.
// Offsets count from the anchors, and only the bracket counts from the right edge: with {42, 42,
// 2016} it hangs from (2008, 112), while the first instruction line starts at (92, 212).
std::vector<HeaderElement> expectedHeader(const HeaderAnchors &a, const QString &number, bool dateLine)
{
    std::vector<HeaderElement> elements{
        {QStringLiteral("問題No.") + number, 30, TextAnchor::TopLeft, {a.left + 50, a.top + 50}},
        {kBracket, 80, TextAnchor::TopRight, {a.left + a.width - 50, a.top + 70}},
        {kLine1, 60, TextAnchor::TopLeft, {a.left + 50, a.top + 170}},
        {kLine2, 60, TextAnchor::TopLeft, {a.left + 50, a.top + 240}},
    };
    // The date line comes last, so leaving it out shifts no other element's index.
    if (dateLine)
        elements.push_back({kDateLine, 40, TextAnchor::MiddleLeft, {a.left + 100, a.top + 340}});
    return elements;
}

// Where a text of the page face lands for an anchor, measured on a canvas of our own.
QPoint placedInPageFace(const HeaderElement &element)
{
    // The extent depends on face and height, so both are set before measuring. They come from the
    // expectation and not from the recorded command, so a header drawn in a wrong font cannot
    // shift its own expected position.
    PageCanvas canvas;
    canvas.font = CanvasFont{kPageFace, element.fontHeight};
    return placeText(element.point, element.anchor, PageSurface(canvas).extentOf(element.text));
}

// Texts after the expected ones are accepted; a caller that wants an exact count checks it
// separately. When the size assertion fails, only this helper returns and the calling test goes
// on.
void expectHeader(const std::vector<TextCommand> &texts, const std::vector<HeaderElement> &expected)
{
    ASSERT_GE(texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("header element " + std::to_string(i));
        const TextCommand &text = texts[i];
        EXPECT_EQ(text.text, expected[i].text);
        EXPECT_EQ(text.font.height, expected[i].fontHeight);
        EXPECT_EQ(text.topLeft, placedInPageFace(expected[i]));
        EXPECT_EQ(text.font.face, kPageFace);
        EXPECT_FALSE(text.font.bold || text.font.italic || text.font.underline || text.font.strikeOut);
        EXPECT_EQ(text.font.color, QColor(Qt::black));
        EXPECT_TRUE(text.brush.isClear);
    }
}

// ---- The header block --------------------------------------------------------------------

struct HeaderCase
{
    const char *name;
    HeaderAnchors anchors;
    std::int32_t number;
    // Written out by hand, so the expected digits do not pass through a number conversion that
    // could share a mistake with the header's own.
    const char *numberText;
    bool dateLine;
};

// GoogleTest finds this overload through the parameter's namespace and shows the case name where
// it would otherwise dump the bytes of the struct.
void PrintTo(const HeaderCase &row, std::ostream *out) { *out << row.name; }

class HeaderBlock : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderBlock, PlacesEveryElementFromThePrintableArea)
{
    const HeaderCase &row = GetParam();
    PageDocument document;
    document.BeginDoc();
    PageSurface surface(document.canvas());
    // Whatever the page held before, the header sets its own face, style, colour and brush.
    surface.setFontFace(QStringLiteral("DejaVu Sans"));
    surface.canvas().font.bold = surface.canvas().font.italic = true;
    surface.canvas().font.underline = surface.canvas().font.strikeOut = true;
    surface.setFontColor(Qt::red);
    surface.setBrushClear(false);

    drawHeaderBlock(surface, row.anchors, HeaderContent{row.number, kLine1, kLine2, row.dateLine});

    const auto texts = commandsOf<TextCommand>(document.pages().front());
    const auto expected = expectedHeader(row.anchors, QString::fromLatin1(row.numberText), row.dateLine);
    // expectHeader tolerates extra texts, so the exact count is checked here.
    EXPECT_EQ(texts.size(), expected.size());
    expectHeader(texts, expected);
    EXPECT_EQ(document.pages().front().commands().size(), texts.size()) << "the header is text only";
    EXPECT_TRUE(document.canvas().brush.isClear);
}

// The smallest 32-bit number is written as a subtraction because 2147483648 does not fit an int.
// With all anchors zero the bracket's right edge lies at 0 + 0 - 50 = -50, left of the sheet, and
// the same offsets must still hold there.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HeaderBlock,
    ::testing::Values(
        HeaderCase{"LaserMarginsWithDate", {42, 42, 2016}, 7, "7", true},
        HeaderCase{"LaserMarginsWithoutDate", {42, 42, 2016}, 7, "7", false},
        HeaderCase{"WholeSheetNegativeNumber", {0, 0, 2100}, -3, "-3", true},
        HeaderCase{"UnevenMarginsLargestNumber", {63, 35, 1974}, 2147483647, "2147483647", false},
        HeaderCase{"NoPrinterSmallestNumber", {0, 0, 0}, -2147483647 - 1, "-2147483648", true}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

TEST(HeaderBlockInk, BracketEndsFiveMillimetresInsideTheRightEdge)
{
    // The bracket's ink, not just its cell, ends at the anchor.
    PageDocument document;
    document.BeginDoc();
    PageSurface surface(document.canvas());
    drawHeaderBlock(surface, {42, 42, 2016}, HeaderContent{1, kLine1, kLine2, false});
    const auto texts = commandsOf<TextCommand>(document.pages().front());
    // The bracket is the second text drawn, so index 1 needs at least two.
    ASSERT_GE(texts.size(), 2u);
    const QRectF ink = testing::inkOf(texts[1]).boundingRect();
    // The anchor is at 42 + 2016 - 50 = 2008, with half a unit allowed for rounding of the
    // outline. The lower bound, 1928, is one character height of 80 further left.
    EXPECT_LE(ink.right(), 42 + 2016 - 50 + 0.5);
    EXPECT_GT(ink.right(), 42 + 2016 - 50 - 80) << "the closing bracket is the last character cell";
}

TEST(FigureSlots, AreTwoColumnsByThreeRowsOnTheSheet)
{
    // Slots run left to right, then down: slot 3 is the right column of the middle row. Columns
    // are 900 apart and rows 850.
    const std::array<QPoint, 6> expected{{
        {600, 800}, {1500, 800}, {600, 1650}, {1500, 1650}, {600, 2500}, {1500, 2500},
    }};
    EXPECT_EQ(kFigureSlots, expected);
    EXPECT_EQ(kFigureRadius, 300);
    EXPECT_EQ(kVertexFontHeight, 80);
    EXPECT_EQ(kFigurePenWidth, 2);
}

// ---- The two-page worksheet ------------------------------------------------------------

struct FigureCall
{
    // Zero-based: 0 is the question page, 1 the answer page.
    int page;
    int slot;
    FigureForm form;
    std::int64_t questionNumber;
    // Lets whole call logs be compared as vectors, order included.
    bool operator==(const FigureCall &) const = default;
};

class RecordWorksheet : public ::testing::Test
{
protected:
    // The steps capture the fixture by pointer and write their log into its members, so they must
    // not outlive it.
    WorksheetSteps steps()
    {
        WorksheetSteps s;
        s.generate = [this] {
            ++generations;
            // Counted before the possible throw, to show how much of page 1 exists when generation
            // starts.
            textsBeforeGeneration = commandsOf<TextCommand>(document.pages().back()).size();
            if (failGeneration)
                throw std::runtime_error("'abc' は整数ではありません");
        };
        s.drawFigure = [this](PageSurface &surface, int slot, FigureForm form) {
            // Logged before the failure check, so a call that throws is counted too.
            calls.push_back({document.pageCount() - 1, slot, form, questionNumber.current()});
            if (form == FigureForm::Answer && slot == failAtAnswerSlot)
                throw std::runtime_error("answer figure failed");
            // Mark the slot on the page the surface is drawing on.
            surface.CircleAt(kFigureSlots[std::size_t(slot)].x(), kFigureSlots[std::size_t(slot)].y(), 10);
        };
        return s;
    }

    void record(bool dateLine = true)
    {
        // The content's own number is 0, yet the tests expect the value of questionNumber in the
        // header, which shows where the printed number comes from.
        recordWorksheet(document, PageFrame{anchors, QRect(42, 42, 2016, 2886)},
                        HeaderContent{0, kLine1, kLine2, dateLine}, questionNumber, steps());
    }

    PageDocument document;
    HeaderAnchors anchors{42, 42, 2016};
    WorksheetNumber questionNumber{7};
    int generations = 0;
    std::size_t textsBeforeGeneration = 0;
    bool failGeneration = false;
    // No slot is -1, so by default no answer figure fails.
    int failAtAnswerSlot = -1;
    // Grows over repeated record() calls, as does generations; tests that check either one record
    // only once.
    std::vector<FigureCall> calls;
};

TEST_F(RecordWorksheet, BothPagesCarryTheSameHeaderAndNumber)
{
    for (const bool dateLine : {true, false}) {
        SCOPED_TRACE(dateLine ? "with date line" : "without date line");
        // Each recording lowers the number, so the second pass has to start from 7 again.
        questionNumber = WorksheetNumber(7);
        record(dateLine);
        ASSERT_EQ(document.pageCount(), 2);
        const auto expected = expectedHeader(anchors, QStringLiteral("7"), dateLine);
        for (const RecordedPage &page : document.pages())
            expectHeader(commandsOf<TextCommand>(page), expected);
        EXPECT_EQ(commandsOf<TextCommand>(document.pages()[1]).size(), expected.size());
        EXPECT_EQ(questionNumber.current(), 6) << "lowered once, so printing both pages leaves 8";
        EXPECT_FALSE(document.isRecording());
    }
}

TEST_F(RecordWorksheet, NegativeNumberIsShownAndLowered)
{
    questionNumber = WorksheetNumber(-3);
    record();
    for (const RecordedPage &page : document.pages())
        EXPECT_EQ(commandsOf<TextCommand>(page).front().text, QStringLiteral("問題No.-3"));
    // Both headers still show -3, although the number has already dropped by the time the answers
    // are drawn.
    EXPECT_EQ(questionNumber.current(), -4);
}

TEST_F(RecordWorksheet, GeneratesOnceAfterTheFirstHeaderThenDrawsQuestionsThenAnswers)
{
    record(false);
    EXPECT_EQ(generations, 1);
    // Four texts are the full header without a date line.
    EXPECT_EQ(textsBeforeGeneration, 4u) << "page 1's header is drawn before generation";

    std::vector<FigureCall> expected;
    for (int slot = 0; slot < 6; ++slot)
        expected.push_back({0, slot, FigureForm::Question, 7});
    for (int slot = 0; slot < 6; ++slot)
        expected.push_back({1, slot, FigureForm::Answer, 6}); // the number is already lowered for the answers
    EXPECT_EQ(calls, expected);

    // Each page holds its header, then the six slot marks in order.
    for (const RecordedPage &page : document.pages()) {
        const auto marks = commandsOf<EllipseCommand>(page);
        // Stops before the loop indexes a missing mark. CircleAt's last argument acts as a
        // diameter: the mark for slot 0 has its bounds at (595, 795), and adding 5 gives back
        // (600, 800).
        ASSERT_EQ(marks.size(), 6u);
        for (std::size_t slot = 0; slot < 6; ++slot)
            EXPECT_EQ(marks[slot].bounds.topLeft() + QPoint(5, 5), kFigureSlots[slot]);
    }
}

TEST_F(RecordWorksheet, FailedGenerationStillEndsTheDocumentAndPassesTheErrorOn)
{
    failGeneration = true;
    EXPECT_THROW(record(), std::runtime_error);
    EXPECT_FALSE(document.isRecording());
    EXPECT_EQ(document.canvas().target(), nullptr) << "nothing more reaches the page";
    ASSERT_EQ(document.pageCount(), 1);
    expectHeader(commandsOf<TextCommand>(document.pages().front()),
                 expectedHeader(anchors, QStringLiteral("7"), true));
    EXPECT_TRUE(calls.empty());
    // The answer sheet was never begun, so the number has not been lowered.
    EXPECT_EQ(questionNumber.current(), 7);
}

TEST_F(RecordWorksheet, FailedAnswerFigureEndsTheDocumentWithTheNumberLowered)
{
    failAtAnswerSlot = 3;
    EXPECT_THROW(record(), std::runtime_error);
    EXPECT_FALSE(document.isRecording());
    EXPECT_EQ(document.pageCount(), 2);
    // All six questions, then answers 0 to 3, the last being the one that throws. Page 2 had begun
    // by then, hence two pages and a number of 6.
    EXPECT_EQ(calls.size(), 6u + 4u);
    EXPECT_EQ(questionNumber.current(), 6);
}

// A worksheet printed once in full leaves the number one above the one it shows, at the ends
// of the 32-bit range too; starting the answer sheet again does not lower it twice.
TEST(WorksheetNumberTest, LowersOnceForTheAnswerSheetAndCountsPrintedPagesWithoutWrapping)
{
    const struct
    {
        std::int32_t shown;
        // 64 bits wide, because one below the smallest 32-bit number is -2147483649.
        std::int64_t answerSheet;
        std::int64_t printed;
    } cases[] = {
        {7, 6, 8},
        {0, -1, 1},
        {2147483647, 2147483646, 2147483648},
        {-2147483647 - 1, -2147483649, -2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        WorksheetNumber number(c.shown);
        EXPECT_EQ(number.current(), c.shown);
        number.answerSheetStarted();
        number.answerSheetStarted();
        EXPECT_EQ(number.current(), c.answerSheet);
        // Two printed pages add two to the lowered number, so 7 goes to 6 and then 8. From
        // 2147483647 the result is 2147483648, beyond 32 bits.
        number.pagePrinted();
        number.pagePrinted();
        EXPECT_EQ(number.current(), c.printed);
        // The number on the sheet stays fixed while the current one moves.
        EXPECT_EQ(number.shown(), c.shown);
    }
}

TEST_F(RecordWorksheet, ANewBuildReplacesThePreviousDocument)
{
    record();
    questionNumber = WorksheetNumber(12);
    record();
    // Appending to the earlier recording would give four pages.
    ASSERT_EQ(document.pageCount(), 2);
    EXPECT_EQ(commandsOf<TextCommand>(document.pages()[0]).front().text, QStringLiteral("問題No.12"));
    EXPECT_EQ(commandsOf<TextCommand>(document.pages()[1]).front().text, QStringLiteral("問題No.12"));
}

} // namespace
} // namespace zanomi
